-- First host process of the round trip: builds a session with two stereo tracks that play
-- a test-signal region through the plug-in, renders it under automation and under fixed
-- control values, then saves the session for a second process to reopen.
--
-- Arguments: <session_lib.lua> <vst3|lv2> <session folder> <session name> <report file>

local lib = dofile (arg[1])
local format, folder, name, reportPath = arg[2], arg[3], arg[4], arg[5]
local report = lib.openReport (reportPath)
local rate = lib.sampleRate
local second = rate

lib.startEngine ()
assert (create_session (folder, name, rate), "could not create the session")

-- Each track gets a region holding the test signal, rendered from the signal generator
-- into the session's own audio files; the generator is then taken off again.
local function newTrackWithSignal (trackName, seconds)
	local list = Session:new_audio_track (2, 2, nil, 1, trackName, ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true)
	local route = list:front ()
	local generator = ARDOUR.LuaAPI.new_luaproc (Session, "Quellmar Host Test Signal")
	assert (not generator:isnil (), "the test signal generator script was not found")
	route:add_processor_by_index (generator, 0, nil, true)

	local region = lib.bounce (report, "input." .. trackName, route, 0, seconds * second, generator)
	route:to_track ():playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
	route:remove_processor (generator, nil, true)

	local proc = lib.newPlugin (format)
	route:add_processor_by_index (proc, 0, nil, true)
	lib.reportControls (report, "fresh." .. trackName, format, proc)
	lib.reportDescription (report, "plugin." .. trackName, format, proc)
	return route, proc
end

local automated, automatedPlugin = newTrackWithSignal ("A", 4)
local switchedOff, switchedOffPlugin = newTrackWithSignal ("B", 2)

-- Automation, one second per setting: width 0, +1, -1, then -1 with the effect switched off.
-- A second point 10 ms before each change keeps the line flat up to a short slope (the host
-- drops a point set only one sample before the next).
local function addSteps (control, steps)
	local list = control:alist ():list ()
	for i, value in ipairs (steps) do
		local at = (i - 1) * second
		list:add (Temporal.timepos_t (at), value, false, false)
		list:add (Temporal.timepos_t (at + second - rate // 100), value, false, false)
	end
	control:set_automation_state (ARDOUR.AutoState.Play)
end

local c = lib.controls (automatedPlugin)
addSteps (c.width, { lib.widthToControl (format, 0), lib.widthToControl (format, 1),
                     lib.widthToControl (format, -1), lib.widthToControl (format, -1) })
addSteps (c.enabled, { 1, 1, 1, 0 })
lib.bounce (report, "automation", automated, 0, 4 * second, automatedPlugin)

-- Fixed values through the host's controls, in manual mode: these are what the session keeps.
c.width:set_automation_state (ARDOUR.AutoState.Off)
c.enabled:set_automation_state (ARDOUR.AutoState.Off)
lib.setControl (c.width, lib.widthToControl (format, -0.5))
lib.setControl (c.enabled, 1)

local d = lib.controls (switchedOffPlugin)
lib.setControl (d.width, lib.widthToControl (format, 0.75))
lib.setControl (d.enabled, 0)

lib.bounce (report, "saved.A", automated, 0, 2 * second, automatedPlugin)
lib.bounce (report, "saved.B", switchedOff, 0, 2 * second, switchedOffPlugin)
lib.reportControls (report, "saved.A", format, automatedPlugin)
lib.reportControls (report, "saved.B", format, switchedOffPlugin)

Session:save_state ("", false, false, false, false, false)
close_session ()
report ("make.done", 1)
