#!/usr/bin/env python3
"""The halvery.orvanta module_utils on their own: typing a unit's values from either form
`orvanta list --format json` prints, and reading a dry run's per-unit verdicts."""
import os
import sys
import unittest

sys.dont_write_bytecode = True  # nothing left in the collection's tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'contrib', 'ansible'))

from ansible_collections.halvery.orvanta.plugins.module_utils import orvanta  # noqa: E402


class TypedValues(unittest.TestCase):
    # field, value as printed (text, or already typed), value the modules return
    CASES = [
        ('no', '3', 3), ('no', 3, 3),
        ('port', '7000', 7000), ('port', 7000, 7000), ('port', '', ''),
        ('dhcp', '1', True), ('dhcp', '0', False), ('dhcp', True, True), ('dhcp', False, False),
        ('dhcp', 1, True), ('dhcp', 0, False),
        ('dhcp', '-1', -1), ('dhcp', -1, -1), ('dhcp', '255', 255), ('dhcp', 255, 255),
        ('sta-dhcp', '1', True), ('sta_dhcp', 0, False), ('wifi', '1', True), ('ap', '0', False),
        ('sta', 1, True),
        ('name', 'Door-01', 'Door-01'), ('name', '007', '007'), ('name', '', ''),
        ('ip', '10.0.0.1', '10.0.0.1'), ('mode', 'client', 'client'), ('mac', '02:00:00:00:00:01', '02:00:00:00:00:01'),
        ('ap-auth', '', ''), ('relay1', 'relay.example.com', 'relay.example.com'),
    ]

    def test_each_form_types_alike(self):
        for field, printed, expected in self.CASES:
            with self.subTest(field=field, printed=printed):
                got = orvanta.typed_value(field, printed)
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))

    def test_a_unit_in_either_form_is_the_same(self):
        as_text = {'no': '1', 'family': 'ub3', 'name': '12', 'port': '7000', 'dhcp': '0', 'wifi': '1',
                   'sta-dhcp': '1', 'ip': '10.0.0.1'}
        typed = {'no': 1, 'family': 'ub3', 'name': '12', 'port': 7000, 'dhcp': False, 'wifi': True,
                 'sta-dhcp': True, 'ip': '10.0.0.1'}
        self.assertEqual(orvanta.typed_unit(as_text), typed)
        self.assertEqual(orvanta.typed_unit(typed), typed)


class Changes(unittest.TestCase):
    def test_only_differing_fields_whatever_their_form(self):
        current = orvanta.typed_unit({'mac': '02:00:00:00:00:01', 'port': '7000', 'dhcp': '0', 'name': 'A'})
        wanted = {'mac': '02:00:00:00:00:01', 'port': 7000, 'dhcp': False, 'name': 'B', 'ip': None}
        self.assertEqual(orvanta.changes_between(current, wanted), [{'field': 'name', 'old': 'A', 'new': 'B'}])
        self.assertEqual(orvanta.changes_between(current, {'port': '7001', 'dhcp': True}),
                         [{'field': 'port', 'old': 7000, 'new': 7001}, {'field': 'dhcp', 'old': False, 'new': True}])

    def test_apply_changes_typed_and_secrets_hidden(self):
        unit = {'changes': [{'field': 'port', 'old': '7000', 'new': '7001'}, {'field': 'password'}]}
        self.assertEqual(orvanta.result_changes(unit),
                         [{'field': 'port', 'old': 7000, 'new': 7001}, {'field': 'password', 'secret': True}])


class DryRun(unittest.TestCase):
    def test_verdicts_by_mac_in_any_language(self):
        out = ('02:00:00:00:0a:01: port 7000 -> 7001; name A: B -> C\n'
               '53 45 54 54 00 00 02 00 00 00 0a 01 ** ** 00\n'
               '02:00:00:00:0a:02: unchanged, nothing to send.\n'
               '02:00:00:00:0a:03: 변경 없음, 보낼 것이 없습니다.\n'
               '02:00:00:00:0A:04: name X -> 53 45\n'
               '02 01 00\n')
        self.assertEqual(orvanta.dry_run_verdicts(out), {
            '02:00:00:00:0a:01': 'change', '02:00:00:00:0a:02': 'unchanged',
            '02:00:00:00:0a:03': 'unchanged', '02:00:00:00:0a:04': 'change'})


class PlanRows(unittest.TestCase):
    def test_row_keeps_types_and_orvanta_names(self):
        row = orvanta.plan_row('02-00-00-00-0A-01', 'ub3', None, {'port': 7000, 'dhcp': False, 'name': 'X', 'ip': None})
        self.assertEqual(row, {'mac': '02:00:00:00:0a:01', 'family': 'ub3', 'port': 7000, 'dhcp': False, 'name': 'X'})


if __name__ == '__main__':
    unittest.main()
