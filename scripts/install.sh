#!/usr/bin/env bash
# Installs what is missing, builds Quellmar in Release and installs VST3, LV2 and Standalone
# into the current user's folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUELLMAR_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target Quellmar_VST3 Quellmar_LV2 Quellmar_Standalone

artefacts="$build/Quellmar_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Quellmar.vst3" "$HOME/.lv2/Quellmar.lv2"
cp -R "$artefacts/VST3/Quellmar.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Quellmar.lv2" "$HOME/.lv2/"
install -m 755 "$artefacts/Standalone/Quellmar" "$HOME/.local/bin/Quellmar"

echo
echo "Installed Quellmar $(cat "$root/VERSION"):"
echo "  VST3:       $HOME/.vst3/Quellmar.vst3"
echo "  LV2:        $HOME/.lv2/Quellmar.lv2"
echo "  Standalone: $HOME/.local/bin/Quellmar"
