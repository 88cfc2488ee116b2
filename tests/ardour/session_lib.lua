-- Helpers shared by the session scripts that the host round-trip suite runs in the
-- host's headless Lua interpreter. Loaded with dofile; returns a table of functions.

local lib = {}

lib.sampleRate = 48000
lib.pluginName = "Quellmar"
lib.earlierPluginName = "Quellmar (earlier sessions)"
lib.lv2Uri = "https://tarnwick.audio/plugins/quellmar-2"

-- Facts the scripts gather go to a key=value file that the analysis script judges.
function lib.openReport (path)
	local file = assert (io.open (path, "a"))
	return function (key, value)
		file:write (key .. "=" .. tostring (value) .. "\n")
		file:flush ()
	end
end

-- The dummy backend needs no sound card and no display. It is left out of the list of
-- backends offered to users, but can be chosen by its registered name.
function lib.startEngine ()
	AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (AudioEngine:current_backend_name () ~= "", "the dummy audio backend is not available")
end

function lib.newPlugin (format)
	local proc
	if format == "lv2" then
		proc = ARDOUR.LuaAPI.new_plugin (Session, lib.lv2Uri, ARDOUR.PluginType.LV2, "")
	else
		proc = ARDOUR.LuaAPI.new_plugin (Session, lib.pluginName, ARDOUR.PluginType.VST3, "")
	end
	assert (not proc:isnil (), "the host did not find the " .. format .. " plug-in")
	return proc
end

function lib.findTrack (name)
	local route = Session:route_by_name (name)
	assert (not route:isnil (), "no track named " .. name)
	return route
end

-- The first insert of ours on the track; `name` for the plug-in under the earlier builds' URI.
function lib.findPlugin (route, name)
	name = name or lib.pluginName
	local i = 0
	while true do
		local proc = route:nth_plugin (i)
		if proc:isnil () then
			error ("no " .. name .. " insert on track " .. route:name ())
		end
		if proc:to_insert ():plugin (0):name () == name then
			return proc
		end
		i = i + 1
	end
end

-- The host's own controls for the two parameters. A VST3 control runs over the normalised
-- range 0..1; an LV2 property control over the plain range the plug-in declares.
function lib.controls (proc)
	local found = {}
	local automatable = proc:to_automatable ()
	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)
		local name = control:name ()
		if name == "Width" or name:match (":width$") then
			found.width = control
		elseif name == "Enabled" or name:match (":enabled$") then
			found.enabled = control
		end
	end
	assert (found.width and found.enabled, "the host shows no width or enabled control")
	return found
end

function lib.widthToControl (format, width)
	if format == "lv2" then
		return width
	end
	return (width + 1) / 2
end

function lib.controlToWidth (format, value)
	if format == "lv2" then
		return value
	end
	return value * 2 - 1
end

function lib.setControl (control, value)
	control:set_value (value, PBD.GroupControlDisposition.NoGroup)
end

function lib.reportControls (report, prefix, format, proc)
	local c = lib.controls (proc)
	report (prefix .. ".width", lib.controlToWidth (format, c.width:get_value ()))
	report (prefix .. ".enabled", c.enabled:get_value ())
end

-- The defaults the host took from the plug-in's description, and where it keeps the
-- plug-in's saved state (the folder plugins/<id> of the session).
function lib.reportDescription (report, prefix, format, proc)
	local c = lib.controls (proc)
	report (prefix .. ".width.default", lib.controlToWidth (format, c.width:normal ()))
	report (prefix .. ".enabled.default", c.enabled:normal ())
	report (prefix .. ".id", proc:to_stateful ():id ():to_s ())
end

-- Renders [startSample, endSample) of the track through its processors up to and
-- including `endpoint`, the way the host bounces a range, and reports the files.
function lib.bounce (report, key, route, startSample, endSample, endpoint)
	local track = route:to_track ()
	local region = track:bounce_range (startSample, endSample, ARDOUR.InterThreadInfo (), endpoint, true, key)
	assert (not region:isnil (), "bounce of " .. key .. " failed")
	local audio = region:to_audioregion ()
	assert (audio:n_channels () == 2, "bounce of " .. key .. " is not stereo")
	report (key .. ".left", region:source (0):to_filesource ():path ())
	report (key .. ".right", region:source (1):to_filesource ():path ())
	return region
end

return lib
