#!/usr/bin/python3
"""Prints a .csv file as a spreadsheet program reads it with ";" between fields: one
line per row, the fields separated by tabs."""
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    for row in csv.reader(f, delimiter=";"):
        print("\t".join(row))
