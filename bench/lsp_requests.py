#!/usr/bin/env python3
"""How long scenario_tool lsp takes to answer the requests of a whole
document: inlay hints, signature help and semantic tokens, on the exported
scenario and on the dense 1,000,000 m line (long_line_sources). Each figure
is the median of seven requests, from the request written to the answer's
last byte read, over the pipes an editor uses: the first request after a
change (the diagnostics it publishes are read first), and the same request
again on the same text.

    lsp_requests.py PATH/TO/scenario_tool PATH/TO/long_line_sources

A benchmark, not part of the test run.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


class server:
    def __init__(self, tool):
        self.p = subprocess.Popen([tool, "lsp"], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        self.id = 0

    def send(self, message):
        body = json.dumps(message).encode()
        self.p.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.p.stdin.flush()

    def read(self):
        length = 0
        while True:
            line = self.p.stdout.readline().strip()
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.lower() == b"content-length":
                length = int(value)
        return self.p.stdout.read(length)

    # The answer to a request, as bytes, and the time it took in ms.
    def request(self, method, params):
        self.id += 1
        start = time.perf_counter()
        self.send({"jsonrpc": "2.0", "id": self.id, "method": method,
                   "params": params})
        while True:
            body = self.read()
            if b'"id":%d,' % self.id in body:
                return body, (time.perf_counter() - start) * 1000

    # Reads up to the diagnostics published after a change.
    def published(self):
        while b"publishDiagnostics" not in self.read():
            pass

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})


def uri(path):
    return "file://" + path


def open_document(s, path):
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    s.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri(path), "languageId": "scenario", "version": 1,
        "text": text}})
    s.request("textDocument/hover", {"textDocument": {"uri": uri(path)},
                                     "position": {"line": 0,
                                                  "character": 0}})
    return text


def times(s, path, text, signature_line):
    doc = {"textDocument": {"uri": uri(path)}}
    requests = {
        "hints": ("textDocument/inlayHint",
                  dict(doc, range={"start": {"line": 0, "character": 0},
                                   "end": {"line": 1 << 30,
                                           "character": 0}})),
        "signature": ("textDocument/signatureHelp",
                      dict(doc, position={"line": signature_line,
                                          "character": 12})),
        "tokens": ("textDocument/semanticTokens/full", doc),
    }
    figures = {}
    version = 1
    for name, (method, params) in requests.items():
        # After a change (a comment added at the end), the first request
        # reads the pair again; the ones after it, on the same text, share
        # that reading.
        first, again = [], []
        for _ in range(7):
            version += 1
            s.notify("textDocument/didChange", {
                "textDocument": {"uri": uri(path), "version": version},
                "contentChanges": [{"text": text + "\r\n- %d" % version}]})
            s.published()
            first.append(s.request(method, params)[1])
            again.append(s.request(method, params)[1])
        figures[name] = (statistics.median(first), statistics.median(again))
    return figures


def main():
    tool, long_line_sources = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as embedded, \
            tempfile.TemporaryDirectory() as longest:
        subprocess.run([tool, "export", "--dir", embedded], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run([long_line_sources, longest], check=True)
        s = server(tool)
        s.request("initialize", {"capabilities": {}})
        found = {}
        for label, folder in (("embedded scenario", embedded),
                              ("1,000,000 m line", longest)):
            line = [f for f in os.listdir(folder) if f.endswith("_linea.txt")]
            path = os.path.join(folder, line[0])
            text = open_document(s, path)
            curve = text.split("\r\n").index(
                next(l for l in text.split("\r\n") if l.startswith("curva")))
            found[label] = times(s, path, text, curve)
        s.request("shutdown", None)
        s.notify("exit", None)
        s.p.wait()
        for label, figures in found.items():
            print("%s: %s" % (label, ", ".join(
                "%s %.1f ms (again %.1f ms)" % (name, first, again)
                for name, (first, again) in figures.items())))


if __name__ == "__main__":
    main()
