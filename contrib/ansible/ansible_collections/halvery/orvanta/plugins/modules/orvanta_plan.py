# -*- coding: utf-8 -*-
# Copyright 2026 Halvery. All rights reserved; used and passed on only as Halvery allows.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: orvanta_plan
short_description: Send a plan of settings to many Orvanta units of the segment
description:
  - Runs C(orvanta apply) for a plan, a file from C(orvanta plan) (CSV or JSON) on the managed
    host or a list of rows given in the task, and returns each unit's result.
  - Every row is checked before anything is sent. A MAC that does not answer (unless
    C(skip_missing)), a MAC that answers as more than one unit, a value one save would refuse
    or two units on one address fail the task with orvanta's messages, and no unit gets
    anything.
  - Idempotent. A unit that already reports its planned values gets nothing; the task is
    C(changed) only when at least one unit was sent its values and reported them.
  - In check mode nothing is sent (C(orvanta apply --dry-run)); each unit's result says whether
    it would change and, with C(--diff), each field's value now and after.
  - The device password (one for all devices of the plan) goes to orvanta on its standard input
    only.
version_added: "1.0.0"
author:
  - Halvery
extends_documentation_fragment:
  - halvery.orvanta.orvanta
options:
  src:
    description:
      - A plan file on the managed host, as C(orvanta plan) writes it (CSV or JSON).
      - Columns C(mac) (required), C(family), C(adapter) and the fields a plan sets, C(dhcp),
        C(mode), C(ip), C(netmask), C(gateway), C(relay1), C(relay2), C(port) and C(name).
    type: path
  rows:
    description:
      - The plan's rows, one dict per unit, with the same keys as a plan file's columns.
        Booleans (C(dhcp)) and numbers (C(port)) may be given typed.
      - An omitted or null field stays as the unit has it.
    type: list
    elements: dict
  family:
    description: The family of rows that name none.
    type: str
    choices: [relay, ub, ub2, ub3]
  password:
    description: The devices' password, one for all units of the plan. Keep it in Ansible Vault.
    type: str
  skip_missing:
    description: Send to the units found and return the rows not found as C(skipped).
    type: bool
    default: false
  force:
    description: Apply despite warnings (an address outside this host's subnet, a gateway outside a unit's subnet).
    type: bool
    default: false
  confirm_wait:
    description: How long the units may take to report what they were sent, after the last send,
      in milliseconds (orvanta's default 5000).
    type: int
notes:
  - Every unit C(orvanta apply) handles gets its line in the save log of the user the task runs as.
  - Supports check mode and diff mode.
seealso:
  - module: halvery.orvanta.orvanta_unit
  - module: halvery.orvanta.orvanta_info
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
'''

EXAMPLES = r'''
- name: Door controllers get their addresses and names
  halvery.orvanta.orvanta_plan:
    family: ub3
    rows:
      - {mac: "02:00:00:00:0a:01", ip: 10.0.0.101, netmask: 255.255.255.0, name: Door-01}
      - {mac: "02:00:00:00:0a:02", ip: 10.0.0.102, netmask: 255.255.255.0, name: Door-02}
    password: "{{ device_password }}"
  register: doors

- name: A plan written on the host by 'orvanta plan'
  halvery.orvanta.orvanta_plan:
    src: /srv/site/plan.csv
    password: "{{ device_password }}"
    confirm_wait: 8000
'''

RETURN = r'''
units:
  description:
    - One entry per row of the plan, in the plan's order, with C(mac), C(state), C(changes)
      and C(differing).
    - C(state) is C(confirmed), C(unchanged), C(not-confirmed), C(wrong-password), C(not-sent)
      or C(skipped) (a row not found, with C(skip_missing)); in check mode C(would-change),
      C(unchanged), C(wrong-password) or C(skipped).
    - C(changes) lists each field that changes (or would) with C(old) and C(new), typed as
      M(halvery.orvanta.orvanta_info) returns units; a secret has only C(secret=true).
  returned: when orvanta got as far as sending (or, in check mode, judging)
  type: list
  elements: dict
  sample:
    - {"mac": "02:00:00:00:0a:01", "state": "confirmed", "differing": [],
       "changes": [{"field": "ip", "old": "192.168.1.100", "new": "10.0.0.101"}]}
    - {"mac": "02:00:00:00:0a:02", "state": "unchanged", "differing": [], "changes": []}
rc:
  description: The exit status of C(orvanta apply) (0 every unit confirmed or unchanged, 1 usage error
    or a plan it cannot read, 2 a MAC not found, 3 a row refused and nothing sent, 4 some unit not
    confirmed or not opened by the password, 5 network error).
  returned: when orvanta ran
  type: int
  sample: 0
stderr:
  description: What orvanta printed on standard error (its messages and the count).
  returned: when orvanta ran
  type: str
  sample: "2 confirmed, 1 unchanged, 0 not confirmed."
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.halvery.orvanta.plugins.module_utils.orvanta import (
    FAMILIES, Orvanta, common_argument_spec, diff_of, dry_run_state, field_name, is_mac,
    mac_key, messages, parse_apply_json, plan_row, read_plan_rows, remove_file, result_changes, write_plan,
)


def given_rows(module):
    """The task's rows as plan rows; fails on a row without a MAC."""
    rows = []
    for i, entry in enumerate(module.params['rows']):
        entry = dict((field_name(k), v) for k, v in entry.items())
        if not entry.get('mac'):
            module.fail_json(msg='row %d has no mac: each row names its unit by MAC' % (i + 1))
        values = dict((k, v) for k, v in entry.items() if k not in ('mac', 'family', 'adapter'))
        rows.append(plan_row(entry['mac'], entry.get('family'), entry.get('adapter'), values))
    return rows


def diff_for(results):
    before, after = {}, {}
    for unit in results:
        if unit['changes']:
            before[unit['mac']], after[unit['mac']] = diff_of(unit['changes'])
    return dict(before=before, after=after)


def main():
    argument_spec = common_argument_spec()
    argument_spec.update(
        src=dict(type='path'),
        rows=dict(type='list', elements='dict'),
        family=dict(type='str', choices=list(FAMILIES)),
        password=dict(type='str', no_log=True),
        skip_missing=dict(type='bool', default=False),
        force=dict(type='bool', default=False),
        confirm_wait=dict(type='int'),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True,
                           mutually_exclusive=[('src', 'rows')], required_one_of=[('src', 'rows')])
    params = module.params
    orv = Orvanta(module)

    extra = []
    if params['family']:
        extra += ['--family', params['family']]
    if params['skip_missing']:
        extra.append('--skip-missing')
    if params['force']:
        extra.append('--force')
    if params['confirm_wait'] is not None and not module.check_mode:
        extra += ['--confirm-wait', str(params['confirm_wait'])]

    if params['rows'] is not None:
        if not params['rows']:
            module.fail_json(msg='the plan has no rows')
        rows = given_rows(module)
        path = write_plan(module, rows)
        try:
            rc, out, err = orv.apply(path, params['password'], module.check_mode, extra)
        finally:
            remove_file(path)
    else:
        rc, out, err = orv.apply(params['src'], params['password'], module.check_mode, extra)
        rows = None  # read below, once orvanta took the file

    if rc not in (0, 4) or (module.check_mode and rc != 0):
        orv.fail('apply --dry-run' if module.check_mode else 'apply', rc, out, err)
    if rows is None:
        rows = [r for r in (read_plan_rows(params['src']) or []) if is_mac(r.get('mac', ''))]

    result = dict(changed=False, rc=rc, stderr=err)
    if module.check_mode:
        report = parse_apply_json(module, out, err, rc)
        by_mac = dict((mac_key(u.get('mac', '')), u) for u in report['units'])
        units = []
        for row in rows:
            mac = mac_key(row['mac'])
            unit = by_mac.get(mac)
            # Not in the result: a row whose MAC did not answer (--skip-missing).
            state, changes = dry_run_state(unit) if unit is not None else ('skipped', [])
            units.append(dict(mac=mac, state=state, changes=changes, differing=[]))
        result.update(units=units, changed=any(u['state'] == 'would-change' for u in units))
        if module._diff:
            result['diff'] = diff_for(units)
        if any(u['state'] == 'wrong-password' for u in units):
            module.fail_json(msg='orvanta apply --dry-run: %s' % messages(err), **result)
        module.exit_json(**result)

    report = parse_apply_json(module, out, err, rc)
    by_mac = dict((mac_key(u.get('mac', '')), u) for u in report['units'])
    units = []
    for row in rows:
        unit = by_mac.pop(mac_key(row['mac']), None)
        if unit is None:
            units.append(dict(mac=mac_key(row['mac']), state='skipped', changes=[], differing=[]))
    # Units in apply's order, then the rows it skipped.
    units = [dict(mac=mac_key(u.get('mac', '')), state=u.get('state'), changes=result_changes(u),
                  differing=u.get('differing', [])) for u in report['units']] + units
    result.update(units=units, changed=any(u['state'] == 'confirmed' for u in units))
    if module._diff:
        result['diff'] = diff_for(units)
    if rc != 0:
        failed = ['%s %s' % (u['mac'], u['state']) for u in units
                  if u['state'] not in ('confirmed', 'unchanged', 'skipped')]
        module.fail_json(msg='orvanta apply: %s. %s' % (', '.join(failed), messages(err)), **result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
