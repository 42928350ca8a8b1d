#!/usr/bin/python3
"""A local stand-in for the tax authority's invoice API (v3) for the tests: HTTPS on 127.0.0.1
and a free port, with a self-signed certificate made at start in a temporary folder that is
removed when the server ends (SIGTERM, SIGINT, or its parent process gone).

It speaks tokenExchange, manageInvoice and queryTransactionStatus under /invoiceService/v3/ and
checks every request as the authority does: xmllint against --schema (invoiceApi.xsd), the
login, password hash (SHA-512) and tax number of the one configured user, the request signature
(SHA3-512, with the invoice operations' hashes for manageInvoice), a requestId never seen before,
and for manageInvoice an exchange token it issued and that was not used yet.

Once a request passed the checks, the mode decides the answer. The mode is the first word of
the --control file when that file exists and is not empty, else --mode; a second word names the
one operation the mode applies to (the others answer "ok"):
  ok           the authority's positive answers (queryTransactionStatus: every invoice DONE)
  error        400 with a GeneralErrorResponse, funcCode ERROR, code INVALID_USER_RELATION
  aborted      queryTransactionStatus: every invoice ABORTED with a business ERROR message
  http500      500 with an HTML page (not an answer of the authority)
  maintenance  503 with a GeneralErrorResponse, code MAINTENANCE
  timeout      sleeps --delay seconds before the "ok" answer

When it listens it writes {"port": ..., "ca": <certificate file>} into --ready-file. Every
request is noted as one JSON line in --log: operation, requestId, the verdict of the checks
("ok" or the error code), the mode, the HTTP status and, for manageInvoice, the operations.
"""
import argparse
import atexit
import base64
import hashlib
import json
import os
import re
import secrets
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ET
from datetime import datetime, timedelta, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

API = "http://schemas.nav.gov.hu/OSA/3.0/api"
COMMON = "http://schemas.nav.gov.hu/NTCA/1.0/common"
PREFIX = "/invoiceService/v3/"
REQUESTS = {
    "tokenExchange": "TokenExchangeRequest",
    "manageInvoice": "ManageInvoiceRequest",
    "queryTransactionStatus": "QueryTransactionStatusRequest",
}

parser = argparse.ArgumentParser()
parser.add_argument("--ready-file", required=True)
parser.add_argument("--work-dir", help="where the temporary folder is made (default: the system's)")
parser.add_argument("--schema", required=True)
parser.add_argument("--log", required=True)
parser.add_argument("--login", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--tax-number", required=True)
parser.add_argument("--signing-key", required=True)
parser.add_argument("--exchange-key", required=True)
parser.add_argument("--mode", default="ok")
parser.add_argument("--control")
parser.add_argument("--delay", type=float, default=30.0)
args = parser.parse_args()

tmp = tempfile.mkdtemp(prefix="navtest-", dir=args.work_dir)


def cleanup():
    shutil.rmtree(tmp, ignore_errors=True)


def end(*_):
    cleanup()
    os._exit(0)


atexit.register(cleanup)
signal.signal(signal.SIGTERM, end)
signal.signal(signal.SIGINT, end)

parent = os.getppid()


def watch_parent():
    # A test that crashed cannot stop its server: end with it.
    while True:
        time.sleep(0.5)
        if os.getppid() != parent:
            end()


threading.Thread(target=watch_parent, daemon=True).start()

lock = threading.Lock()
seen_request_ids = set()
issued_tokens = set()
transactions = {}


def sha512(text):
    return hashlib.sha512(text.encode()).hexdigest().upper()


def sha3_512(data):
    return hashlib.sha3_512(data).hexdigest().upper()


def now_stamp():
    return datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"


def current_mode(operation):
    spec = ""
    if args.control and os.path.exists(args.control):
        with open(args.control) as f:
            spec = f.read().strip()
    words = (spec or args.mode).split()
    mode = words[0] if words else "ok"
    if len(words) > 1 and words[1] != operation:
        return "ok"
    return mode


def note(entry):
    with lock, open(args.log, "a") as f:
        f.write(json.dumps(entry) + "\n")


def schema_errors(body):
    fd, path = tempfile.mkstemp(suffix=".xml", dir=tmp)
    with os.fdopen(fd, "wb") as f:
        f.write(body)
    try:
        run = subprocess.run(["xmllint", "--noout", "--schema", args.schema, path],
                             capture_output=True, text=True, timeout=60)
        return "" if run.returncode == 0 else run.stderr.strip()
    finally:
        os.unlink(path)


def encrypt_token(token):
    run = subprocess.run(["openssl", "enc", "-aes-128-ecb", "-K", args.exchange_key.encode().hex(),
                          "-base64", "-A"], input=token.encode(), capture_output=True, check=True)
    return run.stdout.decode().strip()


def software_block(root):
    sw = root.find(f"{{{API}}}software") if root is not None else None
    fields = ["softwareId", "softwareName", "softwareOperation", "softwareMainVersion",
              "softwareDevName", "softwareDevContact", "softwareDevCountryCode", "softwareDevTaxNumber"]
    defaults = {"softwareId": "000000000000000000", "softwareName": "ismeretlen",
                "softwareOperation": "LOCAL_SOFTWARE", "softwareMainVersion": "0",
                "softwareDevName": "ismeretlen", "softwareDevContact": "ismeretlen"}
    out = []
    for name in fields:
        el = sw.find(f"{{{API}}}{name}") if sw is not None else None
        value = el.text if el is not None and el.text else defaults.get(name)
        if value:
            out.append(f"<{name}>{escape(value)}</{name}>")
    return "<software>" + "".join(out) + "</software>"


def answer(root_name, request_id, func_code, root=None, error_code="", message="", tail=""):
    result = f"<c:funcCode>{func_code}</c:funcCode>"
    if error_code:
        result += f"<c:errorCode>{escape(error_code)}</c:errorCode>"
    if message:
        result += f"<c:message>{escape(message)}</c:message>"
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<{root_name} xmlns="{API}" xmlns:c="{COMMON}">'
            f"<c:header><c:requestId>{escape(request_id or 'RID0')}</c:requestId>"
            f"<c:timestamp>{now_stamp()}</c:timestamp><c:requestVersion>3.0</c:requestVersion>"
            f"<c:headerVersion>1.0</c:headerVersion></c:header>"
            f"<c:result>{result}</c:result>{software_block(root)}{tail}</{root_name}>").encode()


class Refusal(Exception):
    def __init__(self, status, code, message, technical=""):
        super().__init__(code)
        self.status, self.code, self.message, self.technical = status, code, message, technical


def text(root, path):
    el = root.find(path, {"a": API, "c": COMMON})
    return el.text.strip() if el is not None and el.text else ""


def check(operation, body):
    """The authority's checks; returns (root, requestId, operations) or raises Refusal."""
    errors = schema_errors(body)
    if errors:
        raise Refusal(400, "INVALID_REQUEST", "Séma validációs hiba.", errors[:900])
    root = ET.fromstring(body)
    if root.tag != f"{{{API}}}{REQUESTS[operation]}":
        raise Refusal(400, "INVALID_REQUEST", "A kérés nem ehhez a művelethez tartozik.")
    request_id = text(root, "c:header/c:requestId")
    stamp = text(root, "c:header/c:timestamp")
    with lock:
        if request_id in seen_request_ids:
            raise Refusal(400, "INVALID_REQUEST", "A kérésazonosító már szerepelt.")
        seen_request_ids.add(request_id)
    password = root.find("c:user/c:passwordHash", {"c": COMMON})
    if (text(root, "c:user/c:login") != args.login or password.get("cryptoType") != "SHA-512"
            or (password.text or "").strip() != sha512(args.password)
            or text(root, "c:user/c:taxNumber") != args.tax_number):
        raise Refusal(401, "INVALID_SECURITY_USER", "Helytelen authentikációs adatok!")
    operations = []
    for op in root.findall("a:invoiceOperations/a:invoiceOperation", {"a": API}):
        operations.append((text(op, "a:index"), text(op, "a:invoiceOperation"), text(op, "a:invoiceData")))
    signed = request_id + re.sub(r"\D", "", stamp[:19]) + args.signing_key
    signed = signed.encode() + "".join(sha3_512((name + data).encode()) for _, name, data in operations).encode()
    signature = root.find("c:user/c:requestSignature", {"c": COMMON})
    if signature.get("cryptoType") != "SHA3-512" or (signature.text or "").strip() != sha3_512(signed):
        raise Refusal(400, "INVALID_REQUEST_SIGNATURE", "Érvénytelen kérés aláírás!")
    if operation == "manageInvoice":
        token = text(root, "a:exchangeToken")
        with lock:
            if token not in issued_tokens:
                raise Refusal(400, "INVALID_EXCHANGE_TOKEN", "Érvénytelen vagy lejárt token.")
            issued_tokens.discard(token)
        if text(root, "a:invoiceOperations/a:compressedContent") != "false":
            raise Refusal(400, "INVALID_REQUEST", "Tömörített tartalom nem várt.")
        if [i for i, _, _ in operations] != [str(n) for n in range(1, len(operations) + 1)]:
            raise Refusal(400, "INVALID_REQUEST", "Hibás indexek.")
        for _, _, data in operations:
            try:
                base64.b64decode(data, validate=True)
            except ValueError:
                raise Refusal(400, "INVALID_REQUEST", "Hibás base64 számlaadat.")
    return root, request_id, operations


def positive(operation, mode, root, request_id):
    if operation == "tokenExchange":
        token = f"{secrets.token_hex(16)}-{secrets.token_hex(6).upper()}"
        with lock:
            issued_tokens.add(token)
        start = datetime.now(timezone.utc)
        fmt = lambda t: t.strftime("%Y-%m-%dT%H:%M:%S.000Z")
        return answer("TokenExchangeResponse", request_id, "OK", root, tail=(
            f"<encodedExchangeToken>{encrypt_token(token)}</encodedExchangeToken>"
            f"<tokenValidityFrom>{fmt(start)}</tokenValidityFrom>"
            f"<tokenValidityTo>{fmt(start + timedelta(minutes=5))}</tokenValidityTo>"))
    if operation == "manageInvoice":
        transaction = "T" + secrets.token_hex(8).upper()
        with lock:
            transactions[transaction] = len(root.findall(f"{{{API}}}invoiceOperations/{{{API}}}invoiceOperation"))
        return answer("ManageInvoiceResponse", request_id, "OK", root,
                      tail=f"<transactionId>{transaction}</transactionId>")
    transaction = text(root, "a:transactionId")
    with lock:
        count = transactions.get(transaction, 0)
    results = ""
    for index in range(1, count + 1):
        if mode == "aborted":
            results += (f"<processingResult><index>{index}</index><invoiceStatus>ABORTED</invoiceStatus>"
                        "<businessValidationMessages><validationResultCode>ERROR</validationResultCode>"
                        "<validationErrorCode>INVOICE_NUMBER_NOT_UNIQUE</validationErrorCode>"
                        "<message>A számlaszám már szerepel a rendszerben.</message>"
                        "</businessValidationMessages>"
                        "<compressedContentIndicator>false</compressedContentIndicator></processingResult>")
        else:
            results += (f"<processingResult><index>{index}</index><invoiceStatus>DONE</invoiceStatus>"
                        "<compressedContentIndicator>false</compressedContentIndicator></processingResult>")
    tail = (f"<processingResults>{results}<originalRequestVersion>3.0</originalRequestVersion>"
            "</processingResults>") if results else ""
    return answer("QueryTransactionStatusResponse", request_id, "OK", root, tail=tail)


def general_error(request_id, root, code, message, technical=""):
    tail = ""
    if technical:
        tail = ("<technicalValidationMessages><c:validationResultCode>ERROR</c:validationResultCode>"
                "<c:validationErrorCode>SCHEMA_VIOLATION</c:validationErrorCode>"
                f"<c:message>{escape(technical)}</c:message></technicalValidationMessages>")
    return answer("GeneralErrorResponse", request_id, "ERROR", root, code, message, tail)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def reply(self, status, body, content_type="application/xml;charset=UTF-8"):
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            pass  # the client gave up (timeout mode)
        self.close_connection = True

    def do_POST(self):
        operation = self.path[len(PREFIX):] if self.path.startswith(PREFIX) else ""
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if operation not in REQUESTS:
            self.reply(404, b"<html><body>404 Not Found</body></html>", "text/html")
            return
        entry = {"operation": operation, "mode": current_mode(operation)}
        if not self.headers.get("Content-Type", "").startswith("application/xml"):
            entry.update(verdict="CONTENT_TYPE", http=415)
            note(entry)
            self.reply(415, b"<html><body>415</body></html>", "text/html")
            return
        root = None
        xml = "application/xml;charset=UTF-8"
        try:
            root, request_id, operations = check(operation, body)
            entry.update(requestId=request_id, verdict="ok", operations=[[i, n] for i, n, _ in operations])
            mode = entry["mode"]
            if mode == "http500":
                status, reply, kind = 500, b"<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html"
            elif mode == "maintenance":
                status, reply, kind = 503, general_error(request_id, root, "MAINTENANCE",
                                                         "A rendszer karbantartás miatt nem elérhető."), xml
            elif mode == "error":
                status, reply, kind = 400, general_error(request_id, root, "INVALID_USER_RELATION",
                                                         "A technikai felhasználó nem jogosult a művelethez."), xml
            else:
                if mode == "timeout":
                    time.sleep(args.delay)
                status, reply, kind = 200, positive(operation, mode, root, request_id), xml
        except Refusal as r:
            try:
                root = ET.fromstring(body)
            except ET.ParseError:
                root = None
            request_id = text(root, "c:header/c:requestId") if root is not None else ""
            entry.update(requestId=request_id, verdict=r.code)
            status, reply, kind = r.status, general_error(request_id, root, r.code, r.message, r.technical), xml
        entry["http"] = status
        if kind == xml:
            # the answers themselves keep to the authority's schema
            entry["answerSchema"] = schema_errors(reply) or "ok"
        note(entry)
        self.reply(status, reply, kind)


def make_certificate():
    cert, key = os.path.join(tmp, "cert.pem"), os.path.join(tmp, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, capture_output=True)
    return cert, key


def main():
    cert, key = make_certificate()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    ready = args.ready_file + ".part"
    with open(ready, "w") as f:
        json.dump({"port": server.server_address[1], "ca": cert}, f)
    os.replace(ready, args.ready_file)
    server.serve_forever()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        pass
    finally:
        cleanup()
    sys.exit(0)
