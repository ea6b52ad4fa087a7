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
    def test_apply_changes_typed_and_secrets_hidden(self):
        unit = {'changes': [{'field': 'port', 'old': '7000', 'new': '7001'}, {'field': 'password'}]}
        self.assertEqual(orvanta.result_changes(unit),
                         [{'field': 'port', 'old': 7000, 'new': 7001}, {'field': 'password', 'secret': True}])


class DryRun(unittest.TestCase):
    def test_states_of_a_dry_runs_result(self):
        would = {'mac': '02:00:00:00:0a:01', 'state': 'waiting', 'differing': [],
                 'changes': [{'field': 'port', 'old': '7000', 'new': '7001'}, {'field': 'name', 'old': 'A', 'new': 'B'}]}
        cases = [
            (would, ('would-change', [{'field': 'port', 'old': 7000, 'new': 7001},
                                      {'field': 'name', 'old': 'A', 'new': 'B'}])),
            ({'mac': '02:00:00:00:0a:02', 'state': 'unchanged', 'changes': []}, ('unchanged', [])),
            ({'mac': '02:00:00:00:0a:03', 'state': 'wrong-password', 'changes': [{'field': 'ip', 'old': '1', 'new': '2'}]},
             ('wrong-password', [])),
        ]
        for unit, expected in cases:
            with self.subTest(state=unit['state']):
                self.assertEqual(orvanta.dry_run_state(unit), expected)


class PlanRows(unittest.TestCase):
    def test_row_keeps_types_and_orvanta_names(self):
        row = orvanta.plan_row('02-00-00-00-0A-01', 'ub3', None, {'port': 7000, 'dhcp': False, 'name': 'X', 'ip': None})
        self.assertEqual(row, {'mac': '02:00:00:00:0a:01', 'family': 'ub3', 'port': 7000, 'dhcp': False, 'name': 'X'})


if __name__ == '__main__':
    unittest.main()
