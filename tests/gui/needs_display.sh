#!/bin/sh
# Runs a test program that needs an X display. Without one the test is reported skipped (exit 77),
# with the reason; listing the tests needs no display.
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac
if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: this test needs an X display and DISPLAY is not set (scripts/run-tests.sh starts one)"
  exit 77
fi
exec "$@"
