# -*- coding: utf-8 -*-
# Copyright 2026 Halvery. All rights reserved; used and passed on only as Halvery allows.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: orvanta_unit
short_description: Give one Orvanta unit the settings it should have
description:
  - Makes one unit of the host's network segment, named by its MAC address, report the values
    given, through C(orvanta apply) (a plan of one row) with the same checks and bytes as one
    save in the OrvantaDetector window.
  - Idempotent. A unit that already reports the values gets nothing and the task is C(ok).
    The task is C(changed) only when the unit was sent its settings and then reported them.
  - In check mode nothing is sent (C(orvanta apply --dry-run)); the result says whether the
    unit would change and, with C(--diff), each field's value now and after.
  - Values that one save would refuse (an address no unit can use, a field the family has
    not, a MAC that answers as more than one unit) fail the task with orvanta's message and
    exit status; nothing is sent then.
  - The device password goes to orvanta on its standard input only; it is never on a command
    line, in the environment or in a file.
version_added: "1.0.0"
author:
  - Halvery
extends_documentation_fragment:
  - halvery.orvanta.orvanta
options:
  mac:
    description: The unit's MAC address, as C(00:1a:2b:3c:4d:5e) (or with C(-)).
    type: str
    required: true
  family:
    description:
      - The unit's family; C(relay) Orvanta RL Server, C(ub) Orvanta PX RL, C(ub2) Orvanta PX
        SMS, C(ub3) Orvanta PX 2.
      - When left out, the module searches once and takes the family the MAC answers in; a MAC
        that answers in more than one family fails the task.
    type: str
    choices: [relay, ub, ub2, ub3]
  password:
    description:
      - The device password (ub, ub2, ub3). Relay servers have none.
      - Needed only when something is to be sent. Keep it in Ansible Vault.
    type: str
  ip:
    description: The unit's IPv4 address.
    type: str
  netmask:
    description: The subnet mask.
    type: str
  gateway:
    description: The gateway address.
    type: str
  dhcp:
    description: Whether the unit takes its address by DHCP.
    type: bool
  name:
    description: The device's name (ub, ub2, ub3); a relay server's name is not set by a plan.
    type: str
  relay1:
    description: The first relay-server address (ub, ub2, ub3).
    type: str
  relay2:
    description: The second relay-server address (ub2).
    type: str
  port:
    description: The relay-server port, 1 to 65535 (ub, ub2, ub3).
    type: int
  mode:
    description: The device mode (ub, ub3).
    type: str
    choices: [client, standalone, server]
  force:
    description:
      - Send despite warnings (an address outside this host's subnet, a gateway outside the
        unit's subnet), as C(orvanta apply --force).
    type: bool
    default: false
  confirm_wait:
    description: How long the unit may take to report what it was sent, in milliseconds (orvanta's default 5000).
    type: int
notes:
  - The fields are those a plan of C(orvanta apply) takes; a relay server takes C(ip), C(netmask),
    C(gateway) and C(dhcp). Wi-Fi settings (ub3), Wi-Fi keys and the device password are not set
    by this module; C(orvanta set) and C(orvanta passwd) do that.
  - Every unit C(orvanta apply) handles gets its line in the save log of the user the task runs as.
  - Supports check mode and diff mode.
seealso:
  - module: halvery.orvanta.orvanta_plan
  - module: halvery.orvanta.orvanta_info
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
'''

EXAMPLES = r'''
- name: The gate controller points at the site's relay server
  halvery.orvanta.orvanta_unit:
    mac: "00:1a:2b:3c:4d:5e"
    family: ub3
    relay1: 10.0.0.250
    port: 7000
    name: Gate-North
    password: "{{ device_password }}"  # from Ansible Vault; never logged

- name: A fixed address instead of DHCP
  halvery.orvanta.orvanta_unit:
    mac: "00:1a:2b:3c:4d:5f"
    dhcp: false
    ip: 192.168.0.20
    netmask: 255.255.255.0
    gateway: 192.168.0.1
    password: "{{ device_password }}"
    adapter: eth1
    wait: 1000
'''

RETURN = r'''
mac:
  description: The unit's MAC address as given.
  returned: always
  type: str
  sample: "00:1a:2b:3c:4d:5e"
family:
  description: The unit's family.
  returned: when known
  type: str
  sample: ub3
state:
  description:
    - What became of the unit. C(confirmed) it was sent its values and reports them;
      C(unchanged) it already had them and got nothing; C(not-confirmed) it was sent them but
      did not report them in time; C(wrong-password) the password does not open it, nothing
      sent; C(not-sent) the run was stopped before its turn.
    - In check mode C(would-change) or C(unchanged) (or C(wrong-password)).
  returned: when orvanta got as far as the unit
  type: str
  sample: confirmed
changes:
  description:
    - Each field that changes (or would), with its value before and after, typed as
      M(halvery.orvanta.orvanta_info) returns units. A secret has only C(secret=true).
  returned: when orvanta got as far as the unit
  type: list
  elements: dict
  sample: [{"field": "port", "old": 7000, "new": 7001}, {"field": "name", "old": "Factory", "new": "Door-1"}]
differing:
  description: For C(not-confirmed), the fields the unit did not report as sent.
  returned: when orvanta got as far as the unit
  type: list
  elements: str
  sample: []
rc:
  description: The exit status of C(orvanta apply) (0 done, 1 usage error, 2 unit not found, 3 check
    failed or refused and nothing sent, 4 not confirmed by the unit, 5 network error).
  returned: when orvanta ran
  type: int
  sample: 0
stderr:
  description: What orvanta printed on standard error (its messages).
  returned: when orvanta ran
  type: str
  sample: "1 confirmed, 0 unchanged, 0 not confirmed."
'''

import json

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.halvery.orvanta.plugins.module_utils.orvanta import (
    FAMILIES, Orvanta, common_argument_spec, diff_of, dry_run_state, field_name,
    mac_key, messages, parse_apply_json, plan_row, remove_file, result_changes, typed_unit, write_plan,
)

FIELD_OPTIONS = dict(
    ip=dict(type='str'),
    netmask=dict(type='str'),
    gateway=dict(type='str'),
    dhcp=dict(type='bool'),
    name=dict(type='str'),
    relay1=dict(type='str'),
    relay2=dict(type='str'),
    port=dict(type='int'),
    mode=dict(type='str', choices=['client', 'standalone', 'server']),
)


def the_unit(module, orv, mac, family):
    """The unit as `orvanta show` reports it now: (family, values). Fails when the MAC does
    not answer, or answers in more than one family and none was given."""
    rc, out, err = orv.run(['show', mac, '--format', 'json'] + orv.search_options(family=family))
    if rc != 0:
        orv.fail('show', rc, out, err, mac=mac)
    try:
        answers = [typed_unit(u) for u in json.loads(out)]
    except (ValueError, AttributeError, TypeError) as e:
        module.fail_json(msg='orvanta show printed no JSON list: %s' % e, stdout=out, stderr=err, rc=rc)
    families = sorted(set(u.get('family') for u in answers))
    if not family and len(families) > 1:
        module.fail_json(msg='%s answers in more than one family (%s); nothing was sent. Give family.'
                             % (mac, ', '.join(families)), mac=mac, rc=3, stderr=err)
    if not answers:
        module.fail_json(msg='no unit with MAC %s answered. %s' % (mac, messages(err)), mac=mac, rc=2, stderr=err)
    return family or families[0], answers[0]


def main():
    argument_spec = common_argument_spec()
    argument_spec.update(
        mac=dict(type='str', required=True),
        family=dict(type='str', choices=list(FAMILIES)),
        password=dict(type='str', no_log=True),
        force=dict(type='bool', default=False),
        confirm_wait=dict(type='int'),
    )
    argument_spec.update(FIELD_OPTIONS)
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    params = module.params
    mac = params['mac']
    wanted = dict((field_name(k), params[k]) for k in FIELD_OPTIONS if params[k] is not None)
    if not wanted:
        module.fail_json(msg='give at least one value for the unit (ip, name, port, ...)', mac=mac)

    orv = Orvanta(module)
    family = params['family']
    if not family:
        family, dummy = the_unit(module, orv, mac, family)

    extra = []
    if params['force']:
        extra.append('--force')
    if params['confirm_wait'] is not None and not module.check_mode:
        extra += ['--confirm-wait', str(params['confirm_wait'])]
    # The adapter narrows the search (--adapter); in the row, 'all' would match no unit.
    path = write_plan(module, [plan_row(mac, family, None, wanted)])
    try:
        rc, out, err = orv.apply(path, params['password'], module.check_mode, extra)
    finally:
        remove_file(path)

    result = dict(changed=False, mac=mac, family=family, rc=rc, stderr=err)
    if module.check_mode:
        if rc != 0:
            orv.fail('apply --dry-run', rc, out, err, mac=mac, family=family)
        report = parse_apply_json(module, out, err, rc)
        unit = next((u for u in report['units'] if mac_key(u.get('mac', '')) == mac_key(mac)), None)
        if unit is None:
            orv.fail('apply --dry-run', 2, out, err, mac=mac, family=family)
        state, changes = dry_run_state(unit)
        if state == 'wrong-password':
            module.fail_json(msg='orvanta apply --dry-run: %s' % messages(err), state=state, **result)
        result.update(changed=state == 'would-change', state=state, changes=changes, differing=[])
    else:
        if rc not in (0, 4):
            orv.fail('apply', rc, out, err, mac=mac, family=family)
        report = parse_apply_json(module, out, err, rc)
        unit = next((u for u in report['units'] if mac_key(u.get('mac', '')) == mac_key(mac)), None)
        if unit is None:
            orv.fail('apply', rc if rc else 4, out, err, mac=mac, family=family)
        state = unit.get('state')
        changes = result_changes(unit)
        result.update(changed=state == 'confirmed', state=state, changes=changes,
                      differing=unit.get('differing', []))
        if module._diff:
            before, after = diff_of(changes)
            result['diff'] = dict(before=before, after=after, before_header=mac, after_header=mac)
        if rc != 0 or state not in ('confirmed', 'unchanged'):
            module.fail_json(msg='orvanta apply: %s is %s: %s' % (mac, state, messages(err)), **result)
        module.exit_json(**result)
    if module._diff:
        before, after = diff_of(result['changes'])
        result['diff'] = dict(before=before, after=after, before_header=mac, after_header=mac)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
