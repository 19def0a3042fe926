#!/usr/bin/env python3
"""Serves the built page (a folder) on 127.0.0.1: each file with its type, and, to a browser that takes
gzip, the file's precompressed NAME.gz beside it with Content-Encoding: gzip. Port 0 takes a free port;
the first line printed names the one taken.

Usage: web-serve.py DIR PORT
"""
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.json': 'application/json',
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):  # the request log stays quiet
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, 'index.html')
        kind = TYPES.get(os.path.splitext(path)[1])
        if kind is None or not os.path.isfile(path):
            return super().send_head()
        gz = path + '.gz'
        zipped = 'gzip' in self.headers.get('Accept-Encoding', '') and os.path.isfile(gz)
        try:
            f = open(gz if zipped else path, 'rb')
        except OSError:
            self.send_error(404, 'File not found')
            return None
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(os.fstat(f.fileno()).st_size))
        self.send_header('Vary', 'Accept-Encoding')
        # The page names no versions in its addresses: the browser asks again each time (the service
        # worker keeps the copy that plays offline).
        self.send_header('Cache-Control', 'no-cache')
        if zipped:
            self.send_header('Content-Encoding', 'gzip')
        self.end_headers()
        return f


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit() or int(sys.argv[2]) > 65535:
        sys.exit('usage: web-serve.py DIR PORT (0 to 65535)')
    site, port = sys.argv[1], int(sys.argv[2])
    if not os.path.isfile(os.path.join(site, 'index.html')):
        sys.exit(f'web-serve.py: {site} holds no index.html (build the page first)')
    handler = lambda *a, **k: Handler(*a, directory=site, **k)
    try:
        server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    except OSError as e:
        sys.exit(f'web-serve.py: cannot serve on port {port}: {e.strerror}')
    print(f'Serving the game at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
