#!/usr/bin/env python3
"""Plays a short page session against Orvashost, as the browser extension
would: frames of a 4-byte little-endian length and UTF-8 JSON on the host's
standard input and output. Prints every message both ways.

    page_session.py <command that starts the host...>
"""
import base64
import json
import struct
import subprocess
import sys


class Host:
    def __init__(self, command):
        # The browser passes the caller's origin as the one argument.
        self.proc = subprocess.Popen(command + ["chrome-extension://demo/"],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def send(self, message):
        text = json.dumps(message, ensure_ascii=False, separators=(",", ":"))
        print("page -> host  " + text)
        data = text.encode("utf-8")
        self.proc.stdin.write(struct.pack("<I", len(data)) + data)
        self.proc.stdin.flush()

    def receive(self):
        head = self.proc.stdout.read(4)
        if len(head) < 4:
            raise SystemExit("the host closed its output")
        (length,) = struct.unpack("<I", head)
        message = json.loads(self.proc.stdout.read(length))
        shown = json.dumps(message, ensure_ascii=False, separators=(",", ":"))
        print("host -> page  " + (shown if len(shown) < 400 else shown[:400] + " ..."))
        return message

    def call(self, cls_id, method, params, query_id):
        self.send({"type": 2, "cls_id": cls_id, "method": method, "params": params, "query_id": query_id})
        while True:
            reply = self.receive()
            if reply["type"] != 15:  # host calls come before the result
                return reply


def main():
    host = Host(sys.argv[1:])
    host.send({"type": 0, "version": "8.3.24", "userAgent": "Mozilla/5.0 Chrome/120.0 (demo)"})
    host.receive()

    host.call(0, "loadAddIn", ["Sign", "any"], 1)
    site = host.call(0, "createInstance", ["Sign.Kalvorine"], 2)["retVal"]["cls_id"]
    version = host.call(site, "callExt", ["Version"], 3)["retVal"]
    login = host.call(site, "callExt", ["Login", "1", "1234"], 4)["retVal"]
    ids = host.call(site, "callExt", ["GetCertificateIdsListKalvorine", "0", ""], 5)["params"][2]
    cert_id = "cert-1"
    cert = host.call(site, "callExt", ["GetCertificateKalvorine", cert_id, ""], 6)["params"][2]
    data = base64.b64encode("Платёжное поручение № 42".encode("utf-8")).decode()
    signed = host.call(site, "callExt", ["SignBufferKalvorine", data, cert_id, ""], 7)
    signature = signed["params"][3]
    verified = host.call(site, "callExt", ["CheckBufferKalvorine", data, signature, cert], 8)["retVal"]
    host.send({"type": 12})
    code = host.proc.wait()

    print()
    print("component version:     %s" % version)
    print("login result:          %s" % login)
    print("certificate ids:       %s" % ids.strip())
    print("signature result:      %s (%d base64 characters)" % (signed["retVal"], len(signature)))
    print("verification result:   %s" % verified)
    print("host exit code:        %s" % code)
    return 0 if (login, signed["retVal"], verified, code) == (0, 0, 0, 0) else 1


if __name__ == "__main__":
    sys.exit(main())
