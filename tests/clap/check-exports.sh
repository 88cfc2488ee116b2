#!/usr/bin/env bash
# The plug-in file exports clap_entry and nothing else: the framework inside it stays private.
set -euo pipefail
exported=$(nm -D --defined-only "$1" | awk '{ print $3 }')
echo "exported: $exported"
[ "$exported" = "clap_entry" ]
