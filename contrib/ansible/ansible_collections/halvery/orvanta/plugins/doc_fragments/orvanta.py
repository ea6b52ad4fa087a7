# -*- coding: utf-8 -*-
# Copyright 2026 Halvery. All rights reserved; used and passed on only as Halvery allows.

from __future__ import absolute_import, division, print_function

__metaclass__ = type


class ModuleDocFragment(object):
    # The options every module of the collection takes: where orvanta is and how it searches.
    DOCUMENTATION = r'''
options:
  adapter:
    description:
      - The adapter (an IPv4 address or an interface name) to search and send on, or C(all).
      - By default the adapter the window program uses, else all.
    type: str
  wait:
    description: How long each search collects answers, in milliseconds (orvanta's default 1500).
    type: int
  retries:
    description: How many times each search is sent, about 100 ms apart (orvanta's default 3).
    type: int
  orvanta_path:
    description: The C(orvanta) program; a name is looked up on C(PATH).
    type: path
    default: orvanta
requirements:
  - The C(orvanta) command of OrvantaDetector on the managed host (package orvanta-detector).
  - The managed host on the units' network segment; C(orvanta) binds the families' UDP ports,
    so the OrvantaDetector window must not run there at the same time.
'''
