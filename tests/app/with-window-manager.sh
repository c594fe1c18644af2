#!/bin/sh
# with-window-manager.sh COMMAND [ARGS...]: runs the command on the X display with a window
# manager (openbox) looking after its windows, as a desktop has one: full screen is a window
# manager's business on X, so a window test needs one. Started under xvfb-run; the manager is
# stopped when the command ends.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Up once it has put its check window on the root.
tries=0
while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ]; then
    echo "with-window-manager.sh: openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.05
done
"$@"
code=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $code
