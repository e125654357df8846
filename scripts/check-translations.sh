#!/usr/bin/env bash
# Fails when a text of our own has no finished Italian translation: it brings
# the sources' texts into a copy of translations/qz20_it.ts (as
# update-translations.sh does) and names every entry left unfinished there,
# a text new in the sources or one marked unfinished in the file.
#   bash scripts/check-translations.sh [FILE.ts]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
ts="$(realpath -m "${1:-$root/translations/qz20_it.ts}")"
copy="$(mktemp --suffix=.ts)"
trap 'rm -f "$copy"' EXIT
cp "$ts" "$copy"
bash "$root/scripts/update-translations.sh" "$copy"

unfinished="$(python3 - "$copy" <<'PYTHON'
import sys
import xml.etree.ElementTree as tree

for context in tree.parse(sys.argv[1]).getroot().iter("context"):
    name = context.findtext("name")
    for message in context.iter("message"):
        translation = message.find("translation")
        forms = translation.findall("numerusform") if translation is not None else []
        texts = [form.text for form in forms] if forms else [translation.text if translation is not None else None]
        if translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete") \
                or not all(text and text.strip() for text in texts):
            print(f"  {name}: {message.findtext('source')!r}")
PYTHON
)"
if [[ -n "$unfinished" ]]; then
  echo "$(basename "$ts"): texts without a finished Italian translation:" >&2
  echo "$unfinished" >&2
  exit 1
fi
echo "$(basename "$ts"): every text has its Italian translation"
