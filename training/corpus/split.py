"""Validation split by hash of the name: stable across runs, machines and sources."""
import hashlib


def is_validation(name):
    return int(hashlib.sha1(name.encode("utf-8", "surrogatepass")).hexdigest(), 16) % 10 == 0
