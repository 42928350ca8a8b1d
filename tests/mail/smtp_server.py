#!/usr/bin/python3
"""A real SMTP server for the mail tests (aiosmtpd), on 127.0.0.1 and a free port.

Writes the port into --port-file once it listens. Every accepted message is stored in --store as
<n>.eml (the bytes received) and <n>.json (envelope, decoded headers, body, attachments saved
beside it as <n>-<name>, and whether the session was encrypted).

--cert/--key: offer STARTTLS with that certificate (logins then only after STARTTLS).
--user/--password: the one login accepted; --refuse-logins: every login is refused.
Recipients containing "ismeretlen" are refused with 550; a message to a recipient containing
"elutasit" is taken up to its data, which is then refused with 554 (nothing stored).
"""
import argparse
import warnings
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl

from aiosmtpd.smtp import SMTP, AuthResult

warnings.filterwarnings("ignore")

parser = argparse.ArgumentParser()
parser.add_argument("--port-file", required=True)
parser.add_argument("--store", required=True)
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--user")
parser.add_argument("--password")
parser.add_argument("--refuse-logins", action="store_true")
args = parser.parse_args()


class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "ismeretlen" in address:
            return "550 5.1.1 Recipient unknown"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any("elutasit" in r for r in envelope.rcpt_tos):
            return "554 5.6.0 Message refused"
        Handler.count += 1
        n = Handler.count
        raw = envelope.original_content or envelope.content
        with open(os.path.join(args.store, f"{n}.eml"), "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        attachments = []
        body = ""
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name:
                path = os.path.join(args.store, f"{n}-{name}")
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                attachments.append({"name": name, "type": part.get_content_type(), "path": path})
            elif part.get_content_type() == "text/plain":
                body = part.get_content()
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(msg["From"]),
            "reply_to": str(msg["Reply-To"]),
            "to": str(msg["To"]),
            "subject": str(msg["Subject"]),
            "mailer": str(msg["X-Mailer"]),
            "body": body,
            "attachments": attachments,
            "tls": session.ssl is not None,
            "authenticated": bool(session.authenticated),
        }
        tmp = os.path.join(args.store, f"{n}.json.tmp")
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(tmp, os.path.join(args.store, f"{n}.json"))
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (not args.refuse_logins and args.user is not None
          and auth_data.login == args.user.encode() and auth_data.password == args.password.encode())
    return AuthResult(success=ok, handled=False)


tls = None
if args.cert:
    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(args.cert, args.key)


def factory():
    return SMTP(Handler(), hostname="bilvora-test", tls_context=tls, require_starttls=tls is not None,
                authenticator=authenticator, auth_require_tls=tls is not None, decode_data=False)


async def main():
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, sock=sock)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(sock.getsockname()[1]))
    os.rename(tmp, args.port_file)
    async with server:
        await server.serve_forever()


asyncio.run(main())
