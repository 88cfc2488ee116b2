-- Opens a session saved with the earlier LV2 build (tests/lv2/earlier-build/ardour-session) with
-- the current build, whose plug-in under the earlier URI ("Quellmar (earlier sessions)") it finds, and renders a test signal through each track's plug-in: the signal
-- generator goes in front of the plug-in, so the session needs no audio files of its own. Then
-- switches track B's plug-in on, so its restored width is heard.
--
-- Arguments: <session_lib.lua> <session folder> <session name> <report file>

local lib = dofile (arg[1])
local folder, name, reportPath = arg[2], arg[3], arg[4]
local report = lib.openReport (reportPath)
local second = lib.sampleRate

lib.startEngine ()
assert (load_session (folder, name), "could not open the session")

-- A fresh generator for each render, so the input and the output start at the same sample.
local function bounceWithSignal (key, route, endpoint)
	local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Quellmar Host Test Signal")
	assert (not generator:isnil (), "the test signal generator script was not found")
	route:add_processor_by_index (generator, 0, nil, true)
	lib.bounce (report, key, route, 0, second, endpoint or generator)
	route:remove_processor (generator, nil, true)
end

local function render (key, route, proc)
	bounceWithSignal ("input." .. key, route, nil)
	bounceWithSignal (key, route, proc)
end

for _, track in ipairs ({ "A", "B" }) do
	local route = lib.findTrack (track)
	local proc = lib.findPlugin (route, lib.earlierPluginName)
	lib.reportControls (report, "reopened." .. track, "lv2", proc)
	render ("reopened." .. track, route, proc)
end

-- The earlier build kept enabled in its own state only: Ardour shows B on while it plays switched
-- off (so did the earlier build). Switching it off and on again through Ardour's control, as a
-- user would, makes it play at its saved width.
local routeB = lib.findTrack ("B")
local procB = lib.findPlugin (routeB, lib.earlierPluginName)
lib.setControl (lib.controls (procB).enabled, 0)
ARDOUR.LuaAPI.usleep (100000)
lib.setControl (lib.controls (procB).enabled, 1)
render ("switched-on.B", routeB, procB)

close_session ()
report ("reopen.done", 1)
