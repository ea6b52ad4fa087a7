# -*- coding: utf-8 -*-
# Copyright 2026 Halvery. All rights reserved; used and passed on only as Halvery allows.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: orvanta_info
short_description: The Orvanta units of the host's network segment
description:
  - Searches the managed host's network segment with C(orvanta list --format json) and returns
    every unit that answered, with its settings.
  - Values are typed the same way whichever form C(orvanta) prints them in. C(no) and C(port)
    are numbers; the flags C(dhcp), C(wifi), C(ap), C(sta) and C(sta-dhcp) are booleans (a unit
    that reports another byte, such as a relay server's C(-1), keeps it as a number); every
    other field is a string.
  - Field names are those of C(orvanta list) and of plan files (C(sta-dhcp), C(ap-ssid), ...);
    in Jinja write C(unit['sta-dhcp']).
  - Never changes anything.
version_added: "1.0.0"
author:
  - Halvery
extends_documentation_fragment:
  - halvery.orvanta.orvanta
options:
  families:
    description:
      - The families to search. C(relay) Orvanta RL Server, C(ub) Orvanta PX RL, C(ub2) Orvanta
        PX SMS, C(ub3) Orvanta PX 2, or C(all).
    type: list
    elements: str
    choices: [relay, ub, ub2, ub3, all]
    default: [all]
  expect:
    description:
      - How many units should answer. Fewer fail the task (orvanta's exit status 2), so a site
        whose units went missing is not taken for an empty one.
    type: int
notes:
  - A segment where no unit answers gives an empty list and a warning with orvanta's hint
    (unless C(expect) is given, which fails the task then).
  - Supports check mode (it changes nothing either way).
seealso:
  - module: halvery.orvanta.orvanta_unit
attributes:
  check_mode:
    support: full
'''

EXAMPLES = r'''
- name: Every unit of the segment
  halvery.orvanta.orvanta_info:
  register: site

- name: The PX 2 units on eth1, names and addresses
  halvery.orvanta.orvanta_info:
    families: [ub3]
    adapter: eth1
    wait: 1000
  register: px2

- name: Units still on DHCP
  ansible.builtin.debug:
    msg: "{{ px2.units | selectattr('dhcp') | map(attribute='mac') | list }}"
'''

RETURN = r'''
units:
  description: Every unit that answered, in the order of C(orvanta list).
  returned: always
  type: list
  elements: dict
  contains:
    'no':
      description: Arrival number in the family's list, from 1.
      type: int
    family:
      description: C(relay), C(ub), C(ub2) or C(ub3).
      type: str
    mac:
      description: The MAC address, lower case.
      type: str
    name:
      description: The unit's name.
      type: str
    ip:
      description: The unit's IPv4 address (also C(netmask), C(gateway)).
      type: str
    dhcp:
      description: DHCP on; a number for a byte other than 0 and 1.
      type: bool
    port:
      description: The relay-server port (devices).
      type: int
    adapter:
      description: The address of the adapter the unit answered on.
      type: str
  sample:
    - {"no": 1, "family": "ub", "name": "Gate", "mac": "02:00:00:00:0b:01", "ip": "10.213.0.60",
       "netmask": "255.255.255.0", "gateway": "10.213.0.1", "dhcp": false, "relay1": "10.0.0.250",
       "port": 7000, "mode": "client", "adapter": "10.213.0.1"}
messages:
  description:
    - What orvanta said on standard error, one entry per line, in the host's language; for
      example how many units answered per family, or that a MAC gave two different answers
      (another device may be using it).
  returned: always
  type: list
  elements: str
  sample: ["6 units: RL Server 1, PX RL 2, PX SMS 0, PX 2 3"]
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.halvery.orvanta.plugins.module_utils.orvanta import (
    FAMILIES, Orvanta, common_argument_spec, message_lines,
)


def main():
    argument_spec = common_argument_spec()
    argument_spec.update(
        families=dict(type='list', elements='str', choices=list(FAMILIES) + ['all'], default=['all']),
        expect=dict(type='int'),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    orv = Orvanta(module)
    extra = []
    if module.params['expect'] is not None:
        extra = ['--expect', str(module.params['expect'])]
    units, err = orv.units(module.params['families'], extra_args=extra)
    said = message_lines(err)
    if not units and said:
        module.warn(' '.join(said))
    module.exit_json(changed=False, units=units, messages=said)


if __name__ == '__main__':
    main()
