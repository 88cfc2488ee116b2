-- Made the Ardour session in ardour-session/ once, with the earlier build (the framework's LV2
-- client) on LV2_PATH; see HOW.md. Two stereo tracks without regions, the plug-in on each, its
-- values set through Ardour's controls: A at width -0.5, on; B at width 0.75, switched off.
--
-- Arguments: <tests/ardour/session_lib.lua> <session folder> <session name>

local lib = dofile (arg[1])
local folder, name = arg[2], arg[3]

lib.startEngine ()
assert (create_session (folder, name, lib.sampleRate), "could not create the session")

for _, track in ipairs ({ { "A", -0.5, 1 }, { "B", 0.75, 0 } }) do
	local list = Session:new_audio_track (2, 2, nil, 1, track[1], ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true)
	local proc = lib.newPlugin ("lv2")
	list:front ():add_processor_by_index (proc, 0, nil, true)
	local c = lib.controls (proc)
	lib.setControl (c.width, track[2])
	lib.setControl (c.enabled, track[3])
	print (track[1] .. ": width " .. c.width:get_value () .. ", enabled " .. c.enabled:get_value ())
end

-- The values reach the plug-in as messages at its next runs: let the engine run a moment.
ARDOUR.LuaAPI.usleep (500000)
Session:save_state ("", false, false, false, false, false)
close_session ()
