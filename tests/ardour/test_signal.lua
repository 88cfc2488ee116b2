ardour {
	["type"]    = "dsp",
	name        = "Quellmar Host Test Signal",
	category    = "Utility",
	license     = "Proprietary",
	author      = "Tarnwick Audio",
	description = [[Stereo test tones with a known mid and side: mid at 60 Hz and 1 kHz, side at 40 Hz and 3 kHz.]]
}

-- Two tones of each kind, one on either side of the 180 Hz band split, so that a
-- narrowing setting shows both of its band laws in one measurement.
local tones = {
	{ freq = 60,   mid = 0.2,  side = 0.0 },
	{ freq = 1000, mid = 0.2,  side = 0.0 },
	{ freq = 40,   mid = 0.0,  side = 0.12 },
	{ freq = 3000, mid = 0.0,  side = 0.12 },
}

local rate = 48000
local position = 0

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

function dsp_init (sampleRate)
	rate = sampleRate
	position = 0
end

function dsp_run (ins, outs, n_samples)
	local left = outs[1]:array ()
	local right = outs[2]:array ()

	for i = 1, n_samples do
		local t = position / rate
		local mid, side = 0, 0

		for _, tone in ipairs (tones) do
			local s = math.sin (2 * math.pi * tone.freq * t)
			mid = mid + tone.mid * s
			side = side + tone.side * s
		end

		left[i] = mid + side
		right[i] = mid - side
		position = position + 1
	end
end
