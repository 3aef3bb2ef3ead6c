#!/usr/bin/env python3
# Holds an exclusive lock on an SQLite file until told to let go: hold_sqlite_lock.py <db> <locked> <release>.
# Creates the file <locked> once the lock is held, and lets go when the file <release> appears (or after
# a minute, so that a test that died leaves nothing behind).
import os
import sqlite3
import sys
import time

db, locked, release = sys.argv[1:4]
con = sqlite3.connect(db, isolation_level=None, timeout=10)
con.execute("BEGIN EXCLUSIVE")
open(locked, "w").close()
deadline = time.monotonic() + 60
while not os.path.exists(release) and time.monotonic() < deadline:
    time.sleep(0.01)
con.execute("ROLLBACK")
con.close()
