#!/usr/bin/env bash
# Installs what is missing, builds Quellmar in Release and installs VST3, LV2, CLAP, Standalone and the
# command-line renderer into the current user's folders, then renders a short demo file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target Quellmar_VST3 Quellmar_LV2 Quellmar_CLAP Quellmar_Standalone quellmar-render

artefacts="$build/Quellmar_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Quellmar.vst3" "$HOME/.lv2/Quellmar.lv2"
cp -R "$artefacts/VST3/Quellmar.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Quellmar.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/CLAP/Quellmar.clap" "$HOME/.clap/Quellmar.clap"
install -m 755 "$artefacts/Standalone/Quellmar" "$HOME/.local/bin/Quellmar"
install -m 755 "$build/quellmar-render" "$HOME/.local/bin/quellmar-render"
# man and bash-completion look here for a user's own pages and completions.
install -D -m 644 "$root/tools/render/quellmar-render.1" "$HOME/.local/share/man/man1/quellmar-render.1"
install -D -m 644 "$root/tools/render/quellmar-render.bash-completion" \
    "$HOME/.local/share/bash-completion/completions/quellmar-render"

echo
echo "Installed Quellmar $(cat "$root/VERSION"):"
echo "  VST3:       $HOME/.vst3/Quellmar.vst3"
echo "  LV2:        $HOME/.lv2/Quellmar.lv2"
echo "  CLAP:       $HOME/.clap/Quellmar.clap"
echo "  Standalone: $HOME/.local/bin/Quellmar"
echo "  Renderer:   $HOME/.local/bin/quellmar-render (man quellmar-render; completion in new shells)"
case ":$PATH:" in
    *":$HOME/.local/bin:"*) ;;
    *) echo "  ($HOME/.local/bin is not on your PATH; add it to run Quellmar and quellmar-render by name)" ;;
esac

# A six-second demo: independent pink noise on each side (wide) over a 110 Hz tone in the
# middle, widened to 0.5 by the renderer just installed, with a picture of the stereo image
# before and after.
demo="$build/demo"
mkdir -p "$demo"
bash "$root/scripts/demo-input.sh" "$demo/demo-in.wav"

echo
echo "Demo render:"
echo "  quellmar-render $demo/demo-in.wav $demo/demo-wide.wav --width 0.5 --plot $demo/demo-wide.png --force"
echo
"$HOME/.local/bin/quellmar-render" "$demo/demo-in.wav" "$demo/demo-wide.wav" --width 0.5 --plot "$demo/demo-wide.png" --force
echo
echo "The stereo image before and after: $demo/demo-wide.png"
