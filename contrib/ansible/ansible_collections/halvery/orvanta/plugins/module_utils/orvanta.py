# -*- coding: utf-8 -*-
# Shared by the halvery.orvanta modules: running the `orvanta` command and reading what it
# prints. Every exchange with a unit is orvanta's; this only builds its arguments, feeds the
# device password on standard input and reads its JSON, its exit status and its messages.
#
# Copyright 2026 Halvery. All rights reserved; used and passed on only as Halvery allows.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import csv
import io
import json
import os
import re
import tempfile

FAMILIES = ('relay', 'ub', 'ub2', 'ub3')

# What orvanta's exit status means (orvanta --help).
EXIT_MEANINGS = {
    0: 'done',
    1: 'usage error or a malformed value',
    2: 'unit not found',
    3: 'check failed or refused, nothing sent',
    4: 'not confirmed by the unit',
    5: 'network error',
    6: 'differences found',
}

# Typed fields of `orvanta list/show --format json`: numbers, and flags that are booleans
# when they hold 0 or 1 (a unit may report another byte, which stays a number). Every other
# field is text.
NUMBER_FIELDS = ('no', 'port')
FLAG_FIELDS = ('dhcp', 'wifi', 'ap', 'sta', 'sta-dhcp')

ROW_KEYS = ('mac', 'family', 'adapter')

_MAC = re.compile(r'^[0-9a-fA-F]{2}([:-][0-9a-fA-F]{2}){5}$')


def field_name(key):
    """orvanta's name of a field given as an option or a row key (`sta_dhcp` -> `sta-dhcp`)."""
    return str(key).strip().lower().replace('_', '-')


def _integer(text):
    try:
        return int(text, 10)
    except (TypeError, ValueError):
        return None


def typed_value(field, value):
    """One field's value as the modules return it, from either form orvanta prints:
    text ("1", "0", "7000") or already typed (true, 7000)."""
    field = field_name(field)
    if value is None:
        return None
    if field in FLAG_FIELDS:
        if isinstance(value, bool):
            return value
        number = value if isinstance(value, int) else _integer(str(value).strip())
        if number is None:
            return value
        if number in (0, 1):
            return number == 1
        return number
    if field in NUMBER_FIELDS:
        if isinstance(value, bool):
            return int(value)
        if isinstance(value, int):
            return value
        number = _integer(str(value).strip())
        return value if number is None else number
    if isinstance(value, bool):
        return '1' if value else '0'
    return value if isinstance(value, str) else str(value)


def typed_unit(unit):
    return dict((key, typed_value(key, value)) for key, value in unit.items())


def mac_key(mac):
    """A MAC in one spelling (lower case, `:`), for matching rows to units."""
    return str(mac).strip().lower().replace('-', ':')


def is_mac(text):
    return bool(_MAC.match(str(text).strip()))


def plan_row(mac, family=None, adapter=None, values=None):
    """One row of a JSON plan: mac, family and adapter when given, then the values under
    orvanta's field names; typed values (true, 7000) are written typed."""
    row = {'mac': mac_key(mac)}
    if family:
        row['family'] = family
    if adapter:
        row['adapter'] = adapter
    for key, value in (values or {}).items():
        if value is None:
            continue
        if isinstance(value, bool) or isinstance(value, int):
            row[field_name(key)] = value
        else:
            row[field_name(key)] = str(value)
    return row


def read_plan_rows(path):
    """The rows of a plan file as dicts (for reporting only: orvanta reads and judges the
    file itself). JSON when the name ends in .json or the text starts with [ or {, else CSV,
    as orvanta decides. None when it cannot be read."""
    try:
        with open(path, 'rb') as handle:
            text = handle.read().decode('utf-8-sig')
    except (IOError, OSError, UnicodeDecodeError):
        return None
    stripped = text.lstrip()
    as_json = path.endswith('.json') or (not path.endswith('.csv') and stripped[:1] in ('[', '{'))
    try:
        if as_json:
            data = json.loads(text)
            if isinstance(data, dict):
                data = [data]
            if not isinstance(data, list):
                return None
            rows = [dict((field_name(k), v) for k, v in entry.items()) for entry in data if isinstance(entry, dict)]
        else:
            rows = [dict((field_name(k), v) for k, v in entry.items() if k is not None)
                    for entry in csv.DictReader(io.StringIO(text))]
    except (ValueError, csv.Error, AttributeError):
        return None
    # An empty CSV cell or a JSON null leaves the field as it is.
    return [dict((k, v) for k, v in row.items() if v is not None and v != '') for row in rows]


def common_argument_spec():
    return dict(
        orvanta_path=dict(type='path', default='orvanta'),
        adapter=dict(type='str'),
        wait=dict(type='int'),
        retries=dict(type='int'),
    )


class Orvanta(object):
    """Runs `orvanta` for a module; fails the module with orvanta's message and status."""

    def __init__(self, module):
        self.module = module
        path = module.params['orvanta_path']
        if os.sep in path:
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                module.fail_json(msg='orvanta_path %s is not an executable file' % path)
            self.path = path
        else:
            self.path = module.get_bin_path(path, required=False)
            if not self.path:
                module.fail_json(msg="the '%s' command was not found on PATH: install orvanta-detector "
                                     "or give orvanta_path" % path)

    def search_options(self, adapter=None, family=None):
        params = self.module.params
        args = []
        if family:
            args += ['--family', family]
        adapter = adapter if adapter is not None else params.get('adapter')
        if adapter:
            args += ['--adapter', adapter]
        if params.get('wait') is not None:
            args += ['--wait', str(params['wait'])]
        if params.get('retries') is not None:
            args += ['--retries', str(params['retries'])]
        return args

    def run(self, args, password=None):
        """orvanta ARGS; a password only ever goes on its standard input."""
        data = None
        if password is not None:
            data = password + '\n'
        rc, out, err = self.module.run_command([self.path] + args, data=data, binary_data=True,
                                               environ_update={})
        return rc, out, err

    def fail(self, what, rc, out, err, **extra):
        meaning = EXIT_MEANINGS.get(rc, 'unexpected status')
        message = messages(err) or out.strip() or 'no message'
        self.module.fail_json(msg='orvanta %s failed with exit status %d (%s): %s' % (what, rc, meaning, message),
                              rc=rc, stdout=out, stderr=err, **extra)

    def units(self, families=None, adapter=None, extra_args=None):
        """Every unit that answers, typed. `families`: a list; empty or with 'all' for all."""
        families = [f for f in (families or ['all'])]
        family = families[0] if len(families) == 1 else 'all'
        if 'all' in families:
            family = 'all'
        args = ['list', '--format', 'json'] + self.search_options(adapter=adapter, family=family) + (extra_args or [])
        rc, out, err = self.run(args)
        if rc != 0:
            self.fail('list', rc, out, err)
        try:
            found = json.loads(out) if out.strip() else []
        except ValueError as e:
            self.module.fail_json(msg='orvanta list printed no JSON list: %s' % e, stdout=out, stderr=err, rc=rc)
        if family == 'all' and 'all' not in families:
            found = [u for u in found if u.get('family') in families]
        return [typed_unit(u) for u in found], err

    def apply(self, plan_path, password, check_mode, extra_args=None):
        """orvanta apply PLAN: (rc, stdout, stderr), the result as JSON (a dry run's too)."""
        args = ['apply', plan_path, '--password-stdin', '--format', 'json'] + self.search_options() + (extra_args or [])
        if check_mode:
            args.append('--dry-run')
        # Always --password-stdin: without a password standard input is empty, so a device
        # that needs one fails with orvanta's message instead of waiting at a prompt.
        return self.run(args, password=password if password is not None else '')


def message_lines(err):
    """orvanta's messages from its standard error, without the program's name before each."""
    lines = []
    for line in (err or '').splitlines():
        line = line.rstrip()
        if line.startswith('orvanta: '):
            line = line[len('orvanta: '):]
        if line:
            lines.append(line)
    return lines


def messages(err):
    """orvanta's messages as one text."""
    return ' '.join(message_lines(err))


def write_plan(module, rows):
    """The rows as a JSON plan in a private temporary file (0600); the caller removes it."""
    handle, path = tempfile.mkstemp(prefix='orvanta-plan-', suffix='.json', dir=module.tmpdir)
    try:
        os.fchmod(handle, 0o600)
        os.write(handle, json.dumps(rows).encode('utf-8'))
    finally:
        os.close(handle)
    return path


def remove_file(path):
    try:
        os.unlink(path)
    except OSError:
        pass


def dry_run_state(unit):
    """A unit of a dry run's JSON result as check mode reports it: (state, changes). A unit
    that would be sent is 'would-change' with the changes orvanta plans for it."""
    state = unit.get('state')
    if state == 'waiting':
        return 'would-change', result_changes(unit)
    return state, []


def result_changes(unit):
    """A unit's changes from apply's JSON, typed; a secret shows only that it changed."""
    changes = []
    for change in unit.get('changes', []):
        field = change.get('field')
        entry = {'field': field}
        if 'old' in change or 'new' in change:
            entry['old'] = typed_value(field, change.get('old'))
            entry['new'] = typed_value(field, change.get('new'))
        else:
            entry['secret'] = True
        changes.append(entry)
    return changes


def diff_of(changes):
    before = dict((c['field'], c.get('old', '(secret)')) for c in changes)
    after = dict((c['field'], c.get('new', '(changed)')) for c in changes)
    return before, after


def parse_apply_json(module, out, err, rc):
    try:
        report = json.loads(out)
        if not isinstance(report, dict) or not isinstance(report.get('units'), list):
            raise ValueError('no units')
        return report
    except ValueError as e:
        module.fail_json(msg='orvanta apply printed no result (%s): %s' % (e, messages(err)),
                         rc=rc, stdout=out, stderr=err)
