#!/usr/bin/env bash
# Checks that the C++ sources under src/, tests/, bench/ and fuzz/ keep the repository's
# .clang-format and lists the files that do not. Nothing is changed: clang-format -i mends a file.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    echo "check-format: $clang_format not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

# Other versions break some lines differently; the files follow Debian 12's clang-format 14.
version=$("$clang_format" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != 14 ]; then
    echo "check-format: note: $clang_format is version ${version:-unknown}, not 14" >&2
fi

mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.h' -o -name '*.cpp' \) \
    -not -path 'tests/data/*' -print0 | sort -z)

differ=()
for f in "${files[@]}"; do
    if ! out=$("$clang_format" --dry-run -Werror --style=file "$f" 2>&1); then
        # Anything but a formatting difference (an unreadable file, a broken .clang-format)
        # must not pass for one.
        if ! grep -q -- '-Wclang-format-violations' <<<"$out"; then
            echo "check-format: clang-format failed on $f:" >&2
            echo "$out" >&2
            exit 2
        fi
        differ+=("$f")
    fi
done

if [ ${#differ[@]} -ne 0 ]; then
    echo "check-format: ${#differ[@]} files differ from .clang-format (clang-format -i FILE):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files keep .clang-format"
