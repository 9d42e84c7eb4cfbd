#!/bin/sh
# Extracts the texts the sources mark for the "halvo" domain, as the target
# update-pot does, and fails when po/halvo.pot or po/de.po lacks one of them,
# or when de.po holds an untranslated or fuzzy entry.
#   catalogue-check.sh SOURCE_DIR WORK_DIR XGETTEXT XGETTEXT_OPTION...
set -eu
source_dir=$1
work=$2
xgettext=$3
shift 3
mkdir -p "$work"
sources="$work/sources.pot"
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

cd "$source_dir"
if ! find src -name '*.cpp' -o -name '*.h' | sort \
  | "$xgettext" "$@" --no-wrap -o "$sources" -f - 2>"$work/xgettext.log"; then
  cat "$work/xgettext.log" >&2
  echo "FAIL: xgettext" >&2
  exit 1
fi

# msgcmp names a missing text by the line of its msgstr in the extracted
# template; the entry up to there shows the text and where it is used.
missing() {
  sed -n 's/^.*\.pot:\([0-9]*\): this message is used but not defined.*$/\1/p' "$1" | while read -r line; do
    awk -v n="$line" 'NF == 0 { entry = ""; next } { entry = entry $0 "\n" } NR == n { printf "%s\n", entry; exit }' \
      "$sources" >&2
  done
}

if ! msgcmp --use-untranslated po/halvo.pot "$sources" 2>"$work/pot.log"; then
  missing "$work/pot.log"
  fail "po/halvo.pot lacks the texts above; build the target update-pot and merge it into po/de.po"
fi
if ! msgcmp --use-untranslated --use-fuzzy po/de.po "$sources" 2>"$work/de.log"; then
  missing "$work/de.log"
  fail "po/de.po lacks the texts above"
fi
untranslated=$(msgattrib --untranslated --no-obsolete po/de.po)
if [ -n "$untranslated" ]; then
  echo "$untranslated" >&2
  fail "po/de.po has untranslated entries"
fi
fuzzy=$(msgattrib --only-fuzzy --no-obsolete po/de.po)
if [ -n "$fuzzy" ]; then
  echo "$fuzzy" >&2
  fail "po/de.po has fuzzy entries"
fi
exit $status
