#!/usr/bin/env python3
"""A real browser drives Orvashost: headless Chromium loads a test extension
whose worker talks to the host (run under Wine by a wrapper script) through
connectNative, and reports the replies to a loopback server here. The host
is the PE32 one users run or the x86_64 one; the component beside it, of the
same build, names that architecture in its version text.

    chromium_session.py --wine-run <build>/wine-run --host <build>/bin/Orvashost.exe
"""
import argparse
import hashlib
import http.server
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading

HOST_NAME = "com.pellucore.orvashost.test"


def extension_id(folder):
    # Chromium's id of an unpacked extension: SHA-256 of its absolute path,
    # the first 32 hex digits written as the letters a-p.
    digest = hashlib.sha256(os.path.abspath(folder).encode("utf-8")).hexdigest()[:32]
    return "".join(chr(ord("a") + int(d, 16)) for d in digest)


class Reports(http.server.BaseHTTPRequestHandler):
    received = []
    arrived = threading.Event()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        Reports.received.append(json.loads(body))
        Reports.arrived.set()
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()

    def log_message(self, *args):
        pass


def version_text(host):
    # The PE optional header's magic: 0x10b for PE32, 0x20b for PE32+.
    with open(host, "rb") as f:
        image = f.read(4096)
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    magic = struct.unpack_from("<H", image, pe + 24)[0]
    return {0x10B: "1.3.2.3 x86", 0x20B: "1.3.2.3 x64"}[magic]


def check(report, version_text):
    replies = report.get("replies", [])
    problems = []
    def expect(condition, what):
        if not condition:
            problems.append(what)
    expect(len(replies) == 5, "five messages from the host, got %d (%s)" % (len(replies), report.get("disconnected")))
    if len(replies) == 5:
        init, hostcall, load, create, version = replies
        expect(init == {"retVal": True, "type": 1}, "InitDone: %r" % init)
        expect(hostcall.get("method") == "registerClassName" and hostcall.get("params") == ["Sign.Kalvorine"],
               "registerClassName host call: %r" % hostcall)
        expect(load.get("retVal") == {"retVal": True, "classes_name": ["Sign.Kalvorine"]}, "loadAddIn: %r" % load)
        site = create.get("retVal", {})
        expect(site.get("cls_id") == 1 and site.get("cls_name") == "AddInSite"
               and site.get("AddnInfo", {}).get("nMethods") == 32, "createInstance: %r" % str(site)[:300])
        expect(version.get("retVal") == version_text and version.get("query_id") == 3, "Version: %r" % version)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--chromium", default="chromium")
    parser.add_argument("--timeout", type=float, default=90)
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Reports)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    work = tempfile.mkdtemp(prefix="orvashost-chromium-")
    try:
        extension = os.path.join(work, "extension")
        shutil.copytree(os.path.join(os.path.dirname(os.path.abspath(__file__)), "extension"), extension)
        with open(os.path.join(extension, "config.js"), "w") as f:
            f.write("const HOST_NAME = %s;\nconst REPORT_URL = %s;\n"
                    % (json.dumps(HOST_NAME), json.dumps("http://127.0.0.1:%d/report" % server.server_port)))

        wrapper = os.path.join(work, "orvashost.sh")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec %s %s \"$@\"\n" % (os.path.abspath(args.wine_run), os.path.abspath(args.host)))
        os.chmod(wrapper, 0o755)

        profile = os.path.join(work, "profile")
        hosts = os.path.join(profile, "NativeMessagingHosts")
        os.makedirs(hosts)
        with open(os.path.join(hosts, HOST_NAME + ".json"), "w") as f:
            json.dump({"name": HOST_NAME, "description": "Orvashost under Wine", "path": wrapper, "type": "stdio",
                       "allowed_origins": ["chrome-extension://%s/" % extension_id(extension)]}, f)

        command = [
            args.chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--disable-default-apps", "--disable-breakpad", "--disable-domain-reliability",
            # Nothing leaves this machine: names resolve to nothing but
            # loopback, and any other connection meets a closed proxy port.
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--proxy-server=http://127.0.0.1:9",
            "--user-data-dir=" + profile,
            "--load-extension=" + extension, "--disable-extensions-except=" + extension,
            "about:blank",
        ]
        log = open(os.path.join(work, "chromium.log"), "w")
        browser = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        try:
            arrived = Reports.arrived.wait(args.timeout)
        finally:
            os.killpg(browser.pid, signal.SIGTERM)
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(browser.pid, signal.SIGKILL)
                browser.wait()
            log.close()
        if not arrived:
            print("no report from the extension within %ss; chromium said:" % args.timeout)
            print(open(os.path.join(work, "chromium.log")).read()[-4000:])
            return 1
        problems = check(Reports.received[0], version_text(args.host))
        for p in problems:
            print("FAILED: " + p)
        print("%d passed, %d failed" % (1 if not problems else 0, 1 if problems else 0))
        return 1 if problems else 0
    finally:
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
