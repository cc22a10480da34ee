#!/usr/bin/env bash
# A program appends numbered lines to a shared page while a member of the page's group (not its
# owner, so no lease can hold the appender back) converts the page back and forth with vlm, over
# and over, until the appender has written every line; then counts the lines that the page
# still holds, in their order. Every conversion of the default job shortens the page by two bytes
# (charset=windows-1250 becomes charset=ISO-8859-2) and the way back lengthens it again, so both
# kinds of write in place meet the appends.
#
#   bench/append_bench.sh [--vlm PATH] [--lines N] [--interval-us N] [--page-bytes N] [--work DIR]
#
# --lines: how many lines the appender writes (default 132,000: ten times the 13,201 lines of
#   the test that found one line lost); --interval-us: one line every so many microseconds
#   (default 1,000); --page-bytes: the page's size before the appends (default
#   20,000; below a block, 4,096 on ext4, a shorter page is cut instead of losing whole blocks);
#   --work: where the page lives (its file system is what is measured; default /tmp).
# Needs root (the page's owner, the group member and the appender are three users: uids 61234,
# 61235 and 61236, group 61300, which need no entry in /etc/passwd) and setpriv.
# Prints the lines written, the lines the page holds, the lines lost, the conversions made (and
# how many of them wrote the page), and
# exits with 1 when a line is lost or out of order.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
vlm=$here/../build-bench/src/cli/vlm
lines=132000
interval_us=1000
page_bytes=20000
work=/tmp
while [[ $# -gt 0 ]]; do
    case $1 in
        --vlm) vlm=$2; shift ;;
        --lines) lines=$2; shift ;;
        --interval-us) interval_us=$2; shift ;;
        --page-bytes) page_bytes=$2; shift ;;
        --work) work=$2; shift ;;
        -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[[ $(id -u) == 0 ]] || { echo "needs root" >&2; exit 2; }
command -v setpriv > /dev/null || { echo "needs setpriv (util-linux)" >&2; exit 2; }
[[ -x /usr/bin/python3 ]] || { echo "needs /usr/bin/python3 (the appender)" >&2; exit 2; }
[[ -x $vlm ]] || { echo "missing $vlm" >&2; exit 2; }
owner=61234 member=61235 appender=61236 group=61300

dir=$(mktemp -d "$work/velmora-append-XXXXXX")
trap 'rm -rf "$dir"' EXIT
chown root:$group "$dir"
chmod 0775 "$dir"
cp "$vlm" "$dir/vlm"
chmod 0755 "$dir/vlm"
page=$dir/shared.htm
# The page: a charset declaration and lines with the ten letters in Windows-1250.
printf '<meta charset=windows-1250>\r\n' > "$page"
while (( $(stat -c %s "$page") < page_bytes )); do
    for ((k = 0; k < 20; k++)); do
        printf 'Redak: \x8A\x9A\x8E\x9E\xC8\xE8\xC6\xE6\xD0\xF0 i jo\x9A malo teksta za stranicu\r\n'
    done >> "$page"
done
truncate -s "$page_bytes" "$page"
printf '\r\n' >> "$page"
chown $owner:$group "$page"
chmod 0664 "$page"

# (The table file of root's home is out of the member's reach: none is read.)
as_member=(env XDG_CONFIG_HOME=/nonexistent HOME=/nonexistent
           setpriv --reuid=$member --regid=$group --groups=$group)
as_appender=(setpriv --reuid=$appender --regid=$group --groups=$group)

# The appender: one line every interval, each by an open for appending, a write and a close,
# as a shell's >> makes it; the conversions in between mostly find the page unchanged since
# their read (one that does not leaves the page with a message), and some of the lines land
# while a conversion writes.
"${as_appender[@]}" /usr/bin/python3 -c '
import os, sys, time
page, lines, interval, done = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]) / 1e6, sys.argv[4]
next_time = time.monotonic()
for n in range(1, lines + 1):
    fd = os.open(page, os.O_WRONLY | os.O_APPEND)
    os.write(fd, b"appended line %07d\n" % n)
    os.close(fd)
    next_time += interval
    pause = next_time - time.monotonic()
    if pause > 0:
        time.sleep(pause)
open(done, "w").close()
' "$page" "$lines" "$interval_us" "$dir/appender-done" &
appender_pid=$!

conversions=0
failed=0
written=0
while [[ ! -e $dir/appender-done ]]; do
    if ! kill -0 "$appender_pid" 2> /dev/null && [[ ! -e $dir/appender-done ]]; then
        echo "the appender ended before its last line" >&2
        exit 2
    fi
    if (( conversions % 2 == 0 )); then
        args=(-C "$dir" --no-table-check -q)
    else
        args=(-C "$dir" --no-table-check -q -f latin2 -t cp1250)
    fi
    if "${as_member[@]}" "$dir/vlm" "${args[@]}" shared.htm > /dev/null 2> "$dir/err"; then
        written=$((written + 1))
    else
        failed=$((failed + 1))
    fi
    conversions=$((conversions + 1))
done
wait "$appender_pid"

held=$(grep -ao 'appended line [0-9]\{7\}' "$page" | wc -l)
in_order=$(grep -ao 'appended line [0-9]\{7\}' "$page" | awk '{print $3 + 0}' |
           awk -v n="$lines" 'BEGIN {ok = 1} $1 != NR {ok = 0} END {print (ok && NR == n) ? "yes" : "no"}')
lost=$((lines - held))
fs=$(stat -f -c %T "$dir")
echo "appended lines: $lines, held by the page: $held, lost: $lost, in order: $in_order"
echo "conversions: $conversions, $written written in place, $failed left the page (changed since its read), page of $page_bytes bytes on $fs ($work), vlm $vlm"
[[ $lost == 0 && $in_order == yes ]]
