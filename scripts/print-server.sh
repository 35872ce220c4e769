#!/usr/bin/env bash
# A private CUPS daemon for the print tests: its own configuration, spool and socket in one
# scratch directory, two file-backed queues, never the system's spooler.
#
#   print-server.sh start DIR [OWNER]  start (or reuse) the daemon in DIR with the two queues
#   print-server.sh stop DIR [OWNER]   stop it (with OWNER: only if OWNER started it)
#   print-server.sh queues DIR         (re)create the two queues, "zelvon-default" the default
#   print-server.sh clear DIR          remove every queue
#   print-server.sh env DIR            the environment lines that point a client at it
#
# Clients reach the daemon only through the Unix socket DIR/cups.sock (CUPS_SERVER); it listens
# on no network port. Queue "zelvon-file" writes each job to DIR/out/zelvon-file.pdf and
# "zelvon-default" (the default) to DIR/out/zelvon-default.pdf; both are PDF printers whose
# page is US Letter with no unprintable margin, so page geometry is known to the tests.
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
owner="${3:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
    sed -n '4,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
case "$dir" in
/*) ;;
*) dir="$PWD/$dir" ;;
esac

socket="$dir/cups.sock"
pidfile="$dir/cupsd.pid"

client_env() {
    # The client reads no system-wide or per-user client settings, so nothing but this
    # daemon can answer and no stored user default overrides the server's default queue.
    export CUPS_SERVER="$socket"
    export CUPS_SERVERROOT="$dir/client"
    unset LPDEST PRINTER
}

running() {
    [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# A directory under a shared /tmp must be ours and no symbolic link, or someone else's
# daemon (or files) could stand in for ours.
check_dir() {
    if [ -L "$dir" ] || [ ! -d "$dir" ] || [ ! -O "$dir" ]; then
        echo "print-server: $dir is not a directory of this user" >&2
        exit 1
    fi
}

write_config() {
    mkdir -p "$dir"/{conf/ppd,spool/tmp,cache,state,log,out,client}
    # Filters run as the unprivileged "lp" when the daemon runs as root; they must be able
    # to reach the spool, the PPDs and the temporary directory.
    chmod 0755 "$dir" "$dir"/{conf,conf/ppd,spool,cache,state,log,out,client}
    chmod 1777 "$dir/spool/tmp"
    local user_lines=""
    if [ "$(id -u)" -eq 0 ]; then
        user_lines="User lp
Group lp"
    fi
    cat >"$dir/conf/cups-files.conf" <<EOF
ServerRoot $dir/conf
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
Printcap $dir/state/printcap
Sandboxing Relaxed
SystemGroup $(id -gn)
$user_lines
EOF
    cat >"$dir/conf/cupsd.conf" <<EOF
Listen $socket
LogLevel info
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
PreserveJobHistory Yes
PreserveJobFiles No
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
    : >"$dir/client/client.conf"
    # A PDF printer: the job passes pdftopdf only and lands in the queue's file as PDF.
    cat >"$dir/zelvon-test.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ZELVONT.PPD"
*Manufacturer: "Zelvon"
*Product: "(Zelvon test file printer)"
*ModelName: "Zelvon test file printer"
*ShortNickName: "Zelvon test file printer"
*NickName: "Zelvon test file printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/US Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter/US Letter: "612 792"
EOF
}

make_queues() {
    client_env
    local q
    for q in zelvon-file zelvon-default; do
        # lpadmin warns that PPD drivers are deprecated; that is expected here.
        lpadmin -p "$q" -E -v "file://$dir/out/$q.pdf" -P "$dir/zelvon-test.ppd" \
            -D "Zelvon test queue $q" 2>/dev/null
    done
    lpadmin -d zelvon-default
}

clear_queues() {
    client_env
    local q
    for q in $(lpstat -e 2>/dev/null || true); do
        lpadmin -x "$q"
    done
}

start() {
    if [ -e "$dir" ]; then
        check_dir
        if running; then
            return 0
        fi
    else
        mkdir -m 0755 "$dir"
    fi
    # A new daemon starts from an empty spool, job history and queue list.
    rm -rf "${dir:?}"/{conf,spool,cache,state,log,out,client}
    write_config
    # -f keeps the daemon in the foreground of its own process, so its pid is ours to stop.
    cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" \
        >"$dir/log/cupsd.out" 2>&1 </dev/null &
    echo $! >"$pidfile"
    echo "${owner:-manual}" >"$dir/owner"
    client_env
    local i
    for i in $(seq 1 100); do
        if [ -S "$socket" ] && lpstat -r >/dev/null 2>&1; then
            make_queues
            return 0
        fi
        if ! running; then
            break
        fi
        sleep 0.1
    done
    echo "print-server: cupsd did not come up; see $dir/log" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tail -20 >&2 || true
    stop_daemon
    exit 1
}

stop_daemon() {
    if running; then
        local pid
        pid="$(cat "$pidfile")"
        kill "$pid" 2>/dev/null || true
        local i
        for i in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
}

case "$cmd" in
start) start ;;
stop)
    [ -d "$dir" ] || exit 0
    check_dir
    if [ -n "$owner" ] && [ "$(cat "$dir/owner" 2>/dev/null)" != "$owner" ]; then
        exit 0
    fi
    stop_daemon
    ;;
queues)
    check_dir
    make_queues
    ;;
clear)
    check_dir
    clear_queues
    ;;
env)
    echo "CUPS_SERVER=$socket"
    echo "CUPS_SERVERROOT=$dir/client"
    ;;
*)
    echo "print-server: unknown command $cmd" >&2
    exit 2
    ;;
esac
