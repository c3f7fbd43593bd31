#!/usr/bin/env python3
"""Kills `Kelvaro check` and `Kelvaro merge` at random moments (SIGKILL) on one plan, a few hundred
times, and checks after every kill that the plan JSON is still readable and that no note a merge
reported as saved, nor any note the plan held before, is missing.

    tools/zabijanie_zapisow.py [--kelvaro build/bin/Kelvaro] [--razy 300] [--notatek 4000]

Not part of the test suite: it takes minutes. Exit status 0 when nothing was lost or torn.
"""
import argparse
import glob
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def plan_poczatkowy(notatek):
    los = random.Random(20261214)
    notatki = []
    for i in range(1, notatek + 1):
        notatki.append({"id": 1700000000000 + i, "nr": i, "page": 1 + i % 3, "x": los.uniform(0, 2000),
                        "y": los.uniform(0, 1400), "text": "Gniazdo %d — sprawdzić przewód ochronny" % i,
                        "photo": None, "ts": 1700000000000 + i, "photoTs": None, "audio": None, "audioMs": None})
    rysunki = [{"id": i, "page": 1, "pts": [los.uniform(0, 2000) for _ in range(80)], "color": 4278190080,
                "width": 1.5} for i in range(1, notatek + 1)]
    return {"licznik": {"notatka": notatek, "rysunek": notatek, "kody": {}}, "notatki": notatki,
            "rysunki": rysunki, "pomieszczenia": []}


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    a.add_argument("--kelvaro", default=os.path.join(os.path.dirname(__file__), "..", "build", "bin", "Kelvaro"))
    a.add_argument("--razy", type=int, default=300)
    a.add_argument("--notatek", type=int, default=4000)
    a.add_argument("--max-ms", type=float, default=0, help="longest wait before the kill (default: a measured run)")
    args = a.parse_args()
    kelvaro = os.path.abspath(args.kelvaro)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    with tempfile.TemporaryDirectory(prefix="kelvaro-zabijanie-") as folder:
        pdf = os.path.join(folder, "plan.pdf")
        with open(pdf, "wb") as f:
            f.write(b"%PDF-1.4\n1 0 obj<<>>endobj\n%%EOF\n")
        os.makedirs(os.path.join(folder, "zalaczniki"))
        plik = os.path.join(folder, "zalaczniki", "plan.json")
        with open(plik, "w", encoding="utf-8") as f:
            json.dump(plan_poczatkowy(args.notatek), f, ensure_ascii=False, separators=(",", ":"))
        wymagane = {1700000000000 + i for i in range(1, args.notatek + 1)}

        def merge_plik(i):
            inny = os.path.join(folder, "inny.json")
            with open(inny, "w", encoding="utf-8") as f:
                json.dump({"notatki": [{"id": 9000000 + i, "nr": 0, "page": 1, "x": 1.0, "y": 1.0,
                                        "text": "z innej kopii %d" % i}]}, f)
            return inny

        # One undisturbed merge sets the scale of the random kill times.
        start = time.monotonic()
        subprocess.run([kelvaro, "merge", pdf, merge_plik(0)], env=env, check=True, capture_output=True)
        pelny = time.monotonic() - start
        wymagane.add(9000000)
        max_s = args.max_ms / 1000 if args.max_ms > 0 else pelny * 1.2
        print("pełne scalenie: %.0f ms, zabijanie w ciągu 0–%.0f ms" % (pelny * 1000, max_s * 1000))

        nieczytelne = zgubione = zabite = ukonczone = 0
        for i in range(1, args.razy + 1):
            komenda = random.choice(["check", "merge"])
            argv = [kelvaro, komenda, pdf] + ([merge_plik(i)] if komenda == "merge" else [])
            p = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            time.sleep(random.uniform(0, max_s))
            p.send_signal(signal.SIGKILL)
            p.communicate()
            if p.returncode == -signal.SIGKILL:
                zabite += 1
            elif p.returncode == 0:
                ukonczone += 1
                if komenda == "merge":
                    wymagane.add(9000000 + i)
            try:
                with open(plik, encoding="utf-8") as f:
                    dane = json.load(f)
            except (ValueError, OSError) as e:
                nieczytelne += 1
                print("próba %d (%s): plik nieczytelny: %s" % (i, komenda, e))
                continue
            jest = {n["id"] for n in dane.get("notatki", [])}
            brak = wymagane - jest
            if brak:
                zgubione += 1
                print("próba %d (%s): brak %d notatek, np. %s" % (i, komenda, len(brak), sorted(brak)[:5]))
        pozostalosci = glob.glob(os.path.join(folder, "zalaczniki", "*.tmp"))
        blokady = glob.glob(os.path.join(folder, "zalaczniki", "*.lock"))
        print("prób: %d, zabitych w trakcie: %d, ukończonych: %d" % (args.razy, zabite, ukonczone))
        print("nieczytelny plik: %d razy, zgubione notatki: %d razy" % (nieczytelne, zgubione))
        print("pozostałe pliki tymczasowe: %d, pozostałe blokady: %d" % (len(pozostalosci), len(blokady)))
        return 0 if nieczytelne == 0 and zgubione == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
