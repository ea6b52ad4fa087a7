#!/usr/bin/python3
"""OrvantaDetector as a screen reader meets it: through AT-SPI, on its own X server.

Usage: atspi_test.py PROGRAM

Starts Xvfb, a private session bus and the accessibility bus, then the program twice (English,
then Korean), and checks with real clicks and keys what AT-SPI reports: the roles and checked
states of the family and mode buttons, the names of fields, octets, drop-down lists and column
headers, names that follow their label, the order in which Tab visits the controls, and the
chosen entry of the drop-down lists (their text and the selected item of the list that drops
down), chosen by keys. Needs the family ports to itself: run it in a private network namespace
(scripts/in-netns). Every process it starts is ended before it exits.
"""
import ctypes
import os
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
TITLE = "Orvanta Detector - Halvery"
FAMILIES = {
    "en": ["Orvanta RL Server", "Orvanta PX RL", "Orvanta PX SMS", "Orvanta PX™ 2"],
    "ko": ["Orvanta RL™ 서버", "Orvanta PX™", "Orvanta PX™ SMS", "Orvanta PX™ 2"],
}
MODES = ["Client Mode", "Standalone Mode", "Server Mode"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def wait_for(probe, seconds=5.0):
    """The first true result of probe() within the time, else its last result."""
    end = time.monotonic() + seconds
    while True:
        result = probe()
        if result or time.monotonic() >= end:
            return result
        time.sleep(0.01)


# ---- the session: X server, session bus, accessibility bus ----


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    found, stack = [], [root]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found


def end_all_children():
    """Ends every process started from here, by pid; daemons that forked away are ours too."""
    for sig, grace in ((signal.SIGTERM, 2.0), (signal.SIGKILL, 2.0)):
        pids = descendants(os.getpid())
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + grace
        while descendants(os.getpid()) and time.monotonic() < end:
            try:
                os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                pass
            time.sleep(0.01)
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                break
        except ChildProcessError:
            break


def start_session(tmp):
    # Orphaned daemons (the forked bus, bus-activated services) become our children.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    read_end, write_end = os.pipe()
    subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                     pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--nopidfile"],
                         capture_output=True, text=True, check=True).stdout.split()[0]
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus
    os.environ["XDG_RUNTIME_DIR"] = tmp
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def a11y_bus_owned():
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                             capture_output=True, text=True).stdout
        return "boolean true" in out

    if not wait_for(a11y_bus_owned):
        raise RuntimeError("the accessibility bus did not start")


# ---- the program and its accessible objects ----


class Program:
    def __init__(self, path, tmp, language):
        import pyatspi  # after the session exists: libatspi connects once per process

        self.atspi = pyatspi
        # The interface language follows the locale's language, read from the environment.
        env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
        # A runtime directory of its own: the program's one-instance lock lives there, and
        # another test's window running at the same time must not count as this one.
        runtime = os.path.join(tmp, "run-" + language)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(tmp, "config-" + language),
                   LANG="ko_KR.UTF-8" if language == "ko" else "en_US.UTF-8")
        # The registry starts on first use; let it answer before the program registers with it, so
        # a slow start on a busy machine is waited for here rather than eating the window's time.
        if not wait_for(self._registry_answers, 60):
            raise RuntimeError("the accessibility registry did not answer")
        self.process = subprocess.Popen([path], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Generous: on a busy machine the first start of a Qt program on a fresh bus takes long.
        self.window = wait_for(self._find_window, 40)
        if not self.window:
            raise RuntimeError("the program's window did not appear on the accessibility bus")
        wid = wait_for(lambda: subprocess.run(["xdotool", "search", "--pid", str(self.process.pid), "--name", TITLE],
                                              capture_output=True, text=True).stdout.split())
        self.wid = wid[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], check=True)

    def _registry_answers(self):
        try:
            return self.atspi.Registry.getDesktop(0).childCount >= 0
        except Exception:  # the registry is not up yet: ask again
            return False

    def _find_window(self):
        for app in self.atspi.Registry.getDesktop(0):
            if app is None or app.name != "OrvantaDetector":
                continue
            for window in app:
                if window is not None and window.name == TITLE:
                    return window
        return None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def controls(self):
        """(role, name, object) of the window's controls and of the octets inside address fields."""
        found = []

        def walk(parent):
            for child in parent:
                role = child.getRoleName()
                if role == "filler" and not child.name:
                    # The scroll area and the page the controls scroll on in a small window:
                    # unnamed, so screen readers pass through them; so does this.
                    walk(child)
                    continue
                if role == "scroll bar":
                    continue
                found.append((role, child.name, child))
                if role == "filler":
                    found.extend((octet.getRoleName(), octet.name, octet) for octet in child)

        walk(self.window)
        return found

    def find(self, role, name, controls):
        matches = [obj for r, n, obj in controls if r == role and n == name]
        return matches[0] if len(matches) == 1 else None

    def click(self, obj):
        x, y, w, h = obj.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + 6), str(y + h // 2), "click", "1"], check=True)

    def focused(self, obj):
        return obj.getState().contains(self.atspi.STATE_FOCUSED)


# ---- the checks ----


def check_radio_buttons(prog, language, checked):
    controls = prog.controls()
    for name in FAMILIES[language] + MODES:
        obj = prog.find("radio button", name, controls)
        if not check(obj is not None, f"{language}: '{name}' is a radio button"):
            continue
        is_checked = obj.getState().contains(prog.atspi.STATE_CHECKED)
        check(is_checked == (name in checked), f"{language}: '{name}' checked is {name in checked}")


def check_initial_checks(prog, language):
    check_radio_buttons(prog, language, {FAMILIES[language][0], "Client Mode"})


def check_names(prog, language):
    controls = prog.controls()
    octet = "{}, octet {}" if language == "en" else "{}, {}번째 칸"
    texts = [n for r, n, _ in controls if r == "text"]
    for field in ["IP Address", "Subnet Mask", "Gateway", "STA IP Address", "STA Subnet Mask", "STA Gateway"]:
        for i in range(1, 5):
            check(octet.format(field, i) in texts, f"{language}: octet '{octet.format(field, i)}' named")
    combos = [n for r, n, _ in controls if r == "combo box"]
    expected = ["Network Adapter", "Registration Type" if language == "en" else "등록유형", "AP Auth type",
                "STA Auth type"]
    check(sorted(combos) == sorted(expected), f"{language}: drop-down lists named by their labels: {combos}")
    tree = prog.find("tree", "Devices" if language == "en" else "장비 목록", controls)
    if check(tree is not None, f"{language}: the device list is named"):
        columns = tree.queryTable().nColumns
        headers = [header.name for header in list(tree)[:columns] if header.getRoleName() == "table column header"]
        check(headers == ["N0", "Name", "Mac", "IP", "Netmask", "Gateway", "DHCP", "STA Mac", "STA IP", "STA Netmask",
                          "STA Gateway", "STA DHCP"], f"{language}: column headers unique: {headers}")
    inputs = [(r, n) for r, n, _ in controls if r not in ("label", "filler", "panel")]
    duplicates = sorted({item for item in inputs if inputs.count(item) > 1})
    check(not duplicates, f"{language}: every control has a name of its own: {duplicates}")
    check(("text", "Port" if language == "en" else "포트") in inputs, f"{language}: the port field is named")


def check_label_changes(prog, language):
    """The first relay address is named after its label, whatever the mode makes it say."""
    controls = prog.controls()
    start = "Orvanta RL 1" if language == "en" else "Orvanta RL주소1"
    field, label = prog.find("text", start, controls), prog.find("label", start, controls)
    radios = {n: obj for r, n, obj in controls if r in ("radio button", "check box")}
    if not check(field is not None and label is not None, f"{language}: the relay field is named '{start}'"):
        return
    address = "Orvanta RL Address" if language == "en" else "Orvanta RL주소"
    server = "Server Address" if language == "en" else "서버주소"
    steps = [(FAMILIES[language][1], address), ("Standalone Mode", "Target Server"), ("Server Mode", server),
             ("Client Mode", address)]
    for button, name in steps:
        prog.click(radios[button])
        check(wait_for(lambda: field.name == name and label.name == name),
              f"{language}: after '{button}' the relay field and its label say '{name}', not '{field.name}'")
    check_radio_buttons(prog, language, {FAMILIES[language][1], "Client Mode"})
    # A screen reader's own action on a family button runs that family's handler too.
    sms = radios[FAMILIES[language][2]]
    second = prog.find("text", "Orvanta RL 2" if language == "en" else "Orvanta RL주소2", controls)
    action = sms.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if check("toggle" in names, f"{language}: radio buttons offer the toggle action: {names}"):
        action.doAction(names.index("toggle"))
        check(wait_for(lambda: second.getState().contains(prog.atspi.STATE_SHOWING)),
              f"{language}: the toggle action on '{FAMILIES[language][2]}' showed the second relay address")
        check(sms.getState().contains(prog.atspi.STATE_CHECKED), f"{language}: the toggled family is checked")
        check(field.name == address, f"{language}: the SMS family names the relay field '{address}'")


def check_tab_order(prog, language):
    """Tab from the adapter list visits the window's controls in reading order and comes back."""
    en = language == "en"
    chain = [("combo box", "Network Adapter"), ("push button", "Search" if en else "찾 기"),
             ("radio button", FAMILIES[language][0]),
             ("text", "Filter the list by name, MAC or IP address" if en else "이름, MAC, IP 주소로 목록 거르기"),
             ("tree", "Devices" if en else "장비 목록")]
    for field in ["IP Address", "Subnet Mask", "Gateway"]:
        chain += [("text", ("{}, octet {}" if en else "{}, {}번째 칸").format(field, i)) for i in range(1, 5)]
    chain += [("text", "MAC Address"), ("check box", "DHCP" if en else "DHCP 사용"), ("text", "STA MAC Address"),
              ("push button", "Save Setting" if en else "설정저장"), ("push button", "Close" if en else "닫 기"),
              ("combo box", "Network Adapter")]
    objects = {(r, n): obj for r, n, obj in prog.controls()}
    first = objects[chain[0]]
    if not check(wait_for(lambda: prog.focused(first)), f"{language}: the adapter list has the focus at start"):
        return
    for step, expected in enumerate(chain[1:], 1):
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        target = objects.get(expected)
        if target is not None and wait_for(lambda: prog.focused(target), 2):
            continue
        actual = [(r, n) for r, n, obj in prog.controls() if prog.focused(obj)]
        check(False, f"{language}: Tab {step} should reach {expected}, reached {actual}")
        return


class Events:
    """AT-SPI events of the given kinds, as (kind, role, name, detail1, any_data), while listening."""

    def __init__(self, prog, kinds):
        from gi.repository import GLib

        self.atspi, self.kinds, self.seen = prog.atspi, kinds, []
        self.context = GLib.MainContext.default()
        self.atspi.Registry.registerEventListener(self._on_event, *kinds)

    def _on_event(self, event):
        try:
            source = (event.source.getRoleName(), event.source.name)
        except Exception:  # gone already: not one of ours
            return
        self.seen.append((event.type, *source, event.detail1, event.any_data))

    def pump(self):
        while self.context.iteration(False):
            pass
        return self.seen

    def close(self):
        self.atspi.Registry.deregisterEventListener(self._on_event, *self.kinds)


def chosen_entry(prog, combo):
    """A drop-down list's chosen entry as a screen reader finds it: (its text, the selected items of the
    list that drops down). Without a Text interface the text is None."""
    try:
        text = combo.queryText().getText(0, -1)
    except NotImplementedError:
        text = None
    items = combo[0] if combo.childCount == 1 else []
    return text, [item.name for item in items if item.getState().contains(prog.atspi.STATE_SELECTED)]


def entries(combo):
    return [item.name for item in combo[0]] if combo.childCount == 1 else []


def choose_by_keys(prog, language, name, combo):
    """Chooses the neighbouring entry with keys in the open list, then the next one with the list closed,
    then opens the list, moves and leaves with Escape; checks what AT-SPI reports after each."""
    expanded = prog.atspi.STATE_EXPANDED

    def step_from(entry):
        items = entries(combo)
        index = items.index(entry)
        return ("Up", items[index - 1]) if index > 0 else ("Down", items[index + 1])

    events = Events(prog, ["object:text-changed:insert", "object:state-changed:selected"])
    try:
        # The mouse opens the list; a key moves to the neighbouring entry and Enter chooses it.
        key, want = step_from(chosen_entry(prog, combo)[0])
        prog.click(combo)
        check(wait_for(lambda: combo.getState().contains(expanded)), f"{language}: a click opened '{name}'")
        subprocess.run(["xdotool", "key", key, "Return"], check=True)
        check(wait_for(lambda: chosen_entry(prog, combo) == (want, [want])),
              f"{language}: {key}, Enter in the open '{name}' chose {want}: {chosen_entry(prog, combo)}")
        # With the list closed, the key chooses at once, and a screen reader is told.
        events.pump()
        events.seen.clear()
        key, want = step_from(want)
        subprocess.run(["xdotool", "key", key], check=True)
        check(wait_for(lambda: chosen_entry(prog, combo) == (want, [want])),
              f"{language}: {key} on the closed '{name}' chose {want}: {chosen_entry(prog, combo)}")
        told = ("object:text-changed:insert", "combo box", name, 0, want)
        check(wait_for(lambda: told in events.pump()), f"{language}: '{name}' announced its text {want}: {events.seen}")
        check(any(seen[:4] == ("object:state-changed:selected", "list item", want, 1) for seen in events.seen),
              f"{language}: the item {want} of '{name}' announced it is selected: {events.seen}")
        # Escape leaves the highlighted entry unchosen, and not selected either.
        key, _ = step_from(want)
        subprocess.run(["xdotool", "key", "alt+Down"], check=True)
        check(wait_for(lambda: combo.getState().contains(expanded)), f"{language}: Alt+Down opened '{name}'")
        subprocess.run(["xdotool", "key", key, "Escape"], check=True)
        check(wait_for(lambda: not combo.getState().contains(expanded)), f"{language}: Escape closed '{name}'")
        check(wait_for(lambda: chosen_entry(prog, combo) == (want, [want])),
              f"{language}: after Escape '{name}' still reports {want} alone: {chosen_entry(prog, combo)}")
    finally:
        events.close()
    check(combo.name == name, f"{language}: the list is still named '{name}', not '{combo.name}'")


def check_drop_list_choices(prog, language):
    """The chosen entry of each drop-down list is its text and the one selected item of its list, at start
    and after choosing another by keyboard, in the open list or with it closed; Escape chooses nothing. A
    change is announced: the list's text changes and the new item becomes selected."""
    controls = prog.controls()
    combos = {n: obj for r, n, obj in controls if r == "combo box"}
    adapters, registration = "Network Adapter", "Registration Type" if language == "en" else "등록유형"
    auth = ["AP Auth type", "STA Auth type"]
    if not check(sorted(combos) == sorted([adapters, registration] + auth), f"{language}: the lists: {sorted(combos)}"):
        return
    # No family shows the registration panel, and nothing is chosen in it until a user picks a type.
    got = chosen_entry(prog, combos[registration])
    check(got == ("", []), f"{language}: '{registration}' has nothing chosen and nothing selected: {got}")
    for name in auth:
        got = chosen_entry(prog, combos[name])
        check(got == ("NONE", ["NONE"]), f"{language}: '{name}' reports NONE chosen at start: {got}")
    # In a namespace of its own with loopback alone the adapter list is empty (loopback is not listed);
    # with two adapters (scripts/e2e-netns --second-link) one is chosen and another can be.
    adapter_list = entries(combos[adapters])
    got = chosen_entry(prog, combos[adapters])
    if not adapter_list:
        check(got == ("", []), f"{language}: the empty adapter list reports nothing chosen: {got}")
    elif check(len(adapter_list) >= 2 and got[1] == [got[0]] and got[0] in adapter_list,
               f"{language}: the adapter list reports its chosen adapter: {got} of {adapter_list}"):
        choose_by_keys(prog, language, adapters, combos[adapters])

    # A Wi-Fi capable family opens the auth lists to the user, with no unit selected.
    ub3 = prog.find("radio button", FAMILIES[language][3], controls)
    sensitive = prog.atspi.STATE_SENSITIVE
    wait_for(lambda: ub3.getState().contains(sensitive), 10)  # the start-up search keeps it off a while
    prog.click(ub3)
    for name in auth:
        if check(wait_for(lambda: combos[name].getState().contains(sensitive)),
                 f"{language}: '{name}' can be used once '{FAMILIES[language][3]}' is chosen"):
            choose_by_keys(prog, language, name, combos[name])

def check_status_line(prog, language):
    """What the status line says reaches a screen reader whole, as the name and the description of
    its part of the line (the line itself may show only the start of a long text)."""
    bar = next((obj for role, _, obj in prog.controls() if role == "status bar"), None)
    if not check(bar is not None, f"{language}: the status line is a status bar"):
        return
    idle = "Activity" if language == "en" else "진행 상태"
    # A search (F5) gives the line something to say, whatever the start-up said.
    subprocess.run(["xdotool", "windowfocus", "--sync", prog.wid], check=True)
    subprocess.run(["xdotool", "key", "F5"], check=True)
    said = wait_for(lambda: [child for child in bar if child is not None and child.name and child.name != idle], 10)
    if not check(said, f"{language}: the status line says something after F5"):
        return
    for child in said:
        check(child.description == child.name,
              f"{language}: the status text '{child.name}' is its description too, not '{child.description}'")


def run(path):
    with tempfile.TemporaryDirectory() as tmp:
        try:
            start_session(tmp)
            for language in ("en", "ko"):
                prog = Program(path, tmp, language)
                try:
                    for step in (check_tab_order, check_initial_checks, check_names, check_label_changes,
                                 check_drop_list_choices, check_status_line):
                        try:
                            step(prog, language)
                        except Exception as error:  # one broken step must not hide the others
                            check(False, f"{language}: {step.__name__} stopped: {error!r}")
                finally:
                    prog.close()
        finally:
            end_all_children()
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


class Overtime(BaseException):
    """Not an Exception: it ends the run, through the clean-up, instead of one step."""


def on_alarm(signum, frame):
    raise Overtime("the accessibility checks took too long")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(50)
    sys.exit(run(os.path.abspath(sys.argv[1])))
