#!/usr/bin/env bash
# The Release program on a private Xvfb with two virtual cameras, both
# connected as a user does (xdotool on the connect buttons and the device
# list), left running for a while (600 s by default) while its CPU use and
# resident memory are read from /proc every 10 s; then ended through its
# File menu. Prints one line per sample and a summary: resident memory at
# the start and the end, its growth, mean CPU use, exit code.
#
#   bench/app/soak.sh [seconds] [build folder, default build-bench]
#
# The build folder needs bin/bivista and bench/bench_app (scripts/bench app
# builds both), which says where the buttons are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
seconds="${1:-600}"
build="${2:-build-bench}"
bin="$build/bin/bivista"
layoutProgram="$build/bench/bench_app"
for tool in Xvfb:xvfb xdotool:xdotool; do
  command -v "${tool%%:*}" >/dev/null || { echo "soak: ${tool%%:*} is missing (package ${tool##*:})"; exit 1; }
done
[[ -x "$bin" && -x "$layoutProgram" ]] || { echo "soak: build $bin and $layoutProgram first (scripts/bench app)"; exit 1; }

tmp="$(mktemp -d)"
xvfbPid=""
programPid=""
cleanup() {
  [[ -n "$programPid" ]] && kill "$programPid" 2>/dev/null || true
  [[ -n "$xvfbPid" ]] && kill "$xvfbPid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$tmp/display" 2>/dev/null &
xvfbPid=$!
for _ in $(seq 100); do [[ -s "$tmp/display" ]] && break; sleep 0.1; done
display=":$(tr -d '\n' <"$tmp/display")"
x() { DISPLAY="$display" "$@"; }

declare -A at
while read -r name px py; do at[$name]="$px $py"; done < <("$layoutProgram" --layout)

DISPLAY="$display" BIVISTA_DISPLAY=x11 BIVISTA_VIRTUAL_CAMERAS=2 "$bin" >"$tmp/out" 2>"$tmp/err" &
programPid=$!

waitWindow() { # name -> window id
  for _ in $(seq 600); do
    id="$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)"
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
waitGone() {
  for _ in $(seq 100); do
    [[ -z "$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]] && return 0
    sleep 0.1
  done
  return 1
}
main="$(waitWindow Bivista)" || { echo "soak: the main window did not appear"; cat "$tmp/err"; exit 1; }
eval "$(x xdotool getwindowgeometry --shell "$main")" # X, Y
click() { # name
  read -r rx ry <<<"${at[$1]}"
  x xdotool mousemove $((X + rx)) $((Y + ry))
  sleep 0.4
  x xdotool click 1
  sleep 0.3
}
connect() { # button, downs in the list
  click "$1"
  waitWindow "Capture Device Selection" >/dev/null || { echo "soak: no device list"; exit 1; }
  for _ in $(seq "$2"); do x xdotool key Down; sleep 0.2; done
  x xdotool key Return
  waitGone "Capture Device Selection" || { echo "soak: the device list stayed"; exit 1; }
}
connect itfConnectLeft_cb 0
connect itfConnectRight_cb 1
sleep 5 # past start-up: the views, the pipeline and the cameras running

ticks="$(getconf CLK_TCK)"
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$programPid/status"; }
cpu() { awk '{ print $14 + $15 }' "/proc/$programPid/stat"; }
startRss="$(rss)"
startCpu="$(cpu)"
startTime="$(date +%s.%N)"
printf "%8s %10s %8s\n" seconds rss_kb cpu_%
lastCpu="$startCpu"
lastTime="$startTime"
for ((t = 10; t <= seconds; t += 10)); do
  sleep 10
  kill -0 "$programPid" 2>/dev/null || { echo "soak: the program ended by itself"; cat "$tmp/err"; exit 1; }
  now="$(date +%s.%N)"
  c="$(cpu)"
  printf "%8d %10d %8.1f\n" "$t" "$(rss)" "$(echo "($c - $lastCpu) * 100 / $ticks / ($now - $lastTime)" | bc -l)"
  lastCpu="$c"
  lastTime="$now"
done
endRss="$(rss)"
endTime="$(date +%s.%N)"
meanCpu="$(echo "($(cpu) - $startCpu) * 100 / $ticks / ($endTime - $startTime)" | bc -l)"

click menuFile
sleep 0.5
click menuExit
status=""
for _ in $(seq 300); do
  if ! kill -0 "$programPid" 2>/dev/null; then
    wait "$programPid" && status=0 || status=$?
    break
  fi
  sleep 0.1
done
programPid=""
printf "start rss %d kB, end rss %d kB, growth %d kB over %d s; mean cpu %.1f %%; exit %s\n" \
  "$startRss" "$endRss" $((endRss - startRss)) "$seconds" "$meanCpu" "${status:-none (still running)}"
grep -i "sanitizer\|runtime error" "$tmp/err" && exit 1
[[ "$status" == 0 ]]
