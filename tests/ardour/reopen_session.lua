-- Second host process of the round trip: reopens the saved session, reports what the host's
-- controls show for the restored plug-ins, and renders both tracks again. Then it switches
-- the plug-in of track B on through the host's control, so that the restored width of a
-- plug-in that was saved switched off becomes audible, and bypasses track A's insert.
--
-- Arguments: <session_lib.lua> <vst3|lv2> <session folder> <session name> <report file>

local lib = dofile (arg[1])
local format, folder, name, reportPath = arg[2], arg[3], arg[4], arg[5]
local report = lib.openReport (reportPath)
local second = lib.sampleRate

lib.startEngine ()
assert (load_session (folder, name), "could not open the session")

local trackA = lib.findTrack ("A")
local trackB = lib.findTrack ("B")
local pluginA = lib.findPlugin (trackA)
local pluginB = lib.findPlugin (trackB)

lib.reportControls (report, "reopened.A", format, pluginA)
lib.reportControls (report, "reopened.B", format, pluginB)

lib.bounce (report, "reopened.A", trackA, 0, 2 * second, pluginA)
lib.bounce (report, "reopened.B", trackB, 0, 2 * second, pluginB)

lib.setControl (lib.controls (pluginB).enabled, 1)
lib.bounce (report, "switched-on.B", trackB, 0, 2 * second, pluginB)
lib.reportControls (report, "switched-on.B", format, pluginB)

-- The host's own bypass of track A's insert, as its bypass button does it: a plug-in with a
-- bypass switch of its own keeps running with the switch on, and fades out.
pluginA:to_insert ():enable (false)
lib.bounce (report, "bypassed.A", trackA, 0, second, pluginA)
lib.reportControls (report, "bypassed.A", format, pluginA)

close_session ()
report ("reopen.done", 1)
