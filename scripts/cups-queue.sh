#!/usr/bin/env bash
# Starts a CUPS scheduler when none runs and adds the PDF queue the printing test uses.
# Never fails: where CUPS cannot be started the printing test skips and says why.
# Usage: scripts/cups-queue.sh            (quiet unless something goes wrong)
queue=QuilletPDF

say() { echo "cups-queue: $*" >&2; }

if ! command -v lpstat >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1; then
  say "the CUPS client programs are not installed; the printing test will skip"
  exit 0
fi

scheduler_running() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }

if ! scheduler_running; then
  if [[ $(id -u) -ne 0 ]] || ! command -v cupsd >/dev/null 2>&1; then
    say "no CUPS scheduler runs and this user cannot start one; the printing test will skip"
    exit 0
  fi
  # A scheduler that runs but does not answer (another CUPS_SERVER, say) is left alone.
  if ! pgrep -x cupsd >/dev/null 2>&1; then
    mkdir -p /run/cups 2>/dev/null || true
    # cupsd puts itself in the background; without -l it stays up while idle.
    cupsd >/dev/null 2>&1 || true
  fi
  for _ in $(seq 1 50); do
    scheduler_running && break
    sleep 0.2
  done
  if ! scheduler_running; then
    say "cupsd did not start; the printing test will skip"
    exit 0
  fi
fi

if ! lpstat -p "$queue" >/dev/null 2>&1; then
  ppd=""
  for candidate in /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd; do
    [[ -r $candidate ]] && { ppd=$candidate; break; }
  done
  if [[ -z $ppd ]]; then
    say "the cups-pdf driver (printer-driver-cups-pdf) is not installed; the printing test will skip"
    exit 0
  fi
  if ! lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" -o printer-is-shared=false >/dev/null 2>&1; then
    say "could not add the $queue queue; the printing test will skip"
    exit 0
  fi
fi

cupsenable "$queue" >/dev/null 2>&1 || true
cupsaccept "$queue" >/dev/null 2>&1 || true
exit 0
