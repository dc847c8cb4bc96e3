#!/usr/bin/env python3
"""vorn serve's page in a real browser: headless Chromium driven through
WebDriver plays the first moves of a game by a drag and by clicks (a double
jump among them), receives Vorn's replies, takes a move back, loads a position text and
checks the move list and the board; it chooses the evaluation and the search
beside the book mode; the analysis of a won ending shows the databases' value
with the moves to its conversion and the moves by it; it loads PDN through the server, shows
its comments and marks, plays through a side line and saves the game. A
screenshot is kept in the artefacts folder. Exits 77 (skipped) where no
browser can run.

With --measure it also reports the time from the page request to the board
drawn, and the latency the server adds to a move over 100 moves."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77


def skip(why):
    print(f"serve_browser: skipped: {why}")
    sys.exit(SKIP)


def startserver(vorn, home):
    env = dict(os.environ)
    for variable, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_RUNTIME_DIR", "run"),
                             ("XDG_DOCUMENTS_DIR", "documents"), ("TMPDIR", "tmp")):
        path = os.path.join(home, folder)
        os.makedirs(path, exist_ok=True)
        env[variable] = path
    # The databases of up to three pieces, with their distances.
    databases = os.path.join(home, "db")
    subprocess.run([vorn, "dbgen", "--pieces", "3", "--out", databases, "--threads", "2", "--no-progress"], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    server = subprocess.Popen([vorn, "serve", "--port", "0", "--dbpath", databases], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=env, text=True)
    deadline = time.time() + 30
    while time.time() < deadline:
        line = server.stdout.readline()
        if not line:
            break
        if "http://" in line:
            return server, line[line.index("http://"):].split()[0]
    server.kill()
    raise SystemExit("serve_browser: vorn serve did not start")


def post(url, path, body):
    request = urllib.request.Request(url.rstrip("/") + path, data=json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=120) as answer:
        return json.loads(answer.read())


def get(url, path):
    with urllib.request.urlopen(url.rstrip("/") + path, timeout=120) as answer:
        return json.loads(answer.read())


def browser(profile):
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError:
        skip("python3-selenium is not installed")
    chromium = shutil.which("chromium") or "/usr/bin/chromium"
    driver = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not os.path.exists(chromium) or not os.path.exists(driver):
        skip("chromium and chromium-driver are not installed")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--window-size=1200,900"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    try:
        return webdriver.Chrome(service=Service(driver), options=options)
    except Exception as e:  # no display, no shared memory, ...
        skip(f"chromium cannot start here: {e}")


class page:
    def __init__(self, driver, url):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        self.d, self.url = driver, url
        self.By, self.ActionChains, self.Wait = By, ActionChains, WebDriverWait

    def body(self, name):
        return self.d.find_element(self.By.TAG_NAME, "body").get_attribute(f"data-{name}")

    def wait(self, what, condition, seconds=60):
        try:
            self.Wait(self.d, seconds, poll_frequency=0.02).until(lambda _: condition())
        except Exception:
            raise AssertionError(f"waited in vain for {what}; the page says: "
                                 f"{self.d.find_element(self.By.ID, 'message').text!r}")

    def ready(self, plies):
        self.wait(f"{plies} plies and the page ready",
                  lambda: self.body("state") in ("ready", "over") and self.body("plies") == str(plies))

    def click(self, square):
        rect = self.d.find_element(self.By.CSS_SELECTOR, f'rect[data-square="{square}"]')
        self.ActionChains(self.d).move_to_element(rect).click().perform()

    def drag(self, start, end):
        # The page draws the board anew when the piece is picked up: the
        # way to the target is measured before.
        source = self.d.find_element(self.By.CSS_SELECTOR, f'rect[data-square="{start}"]')
        target = self.d.find_element(self.By.CSS_SELECTOR, f'rect[data-square="{end}"]')
        dx = target.location["x"] - source.location["x"]
        dy = target.location["y"] - source.location["y"]
        chain = self.ActionChains(self.d).move_to_element(source).click_and_hold()
        chain.move_by_offset(dx // 2, dy // 2).move_by_offset(dx - dx // 2, dy - dy // 2).release().perform()

    def pieces(self):
        found = {}
        for g in self.d.find_elements(self.By.CSS_SELECTOR, "g[data-piece]"):
            classes = g.get_attribute("class").split()
            colour = "black" if "black" in classes else "white"
            found[int(g.get_attribute("data-piece"))] = colour + (" king" if "king" in classes else "")
        return found

    def movelist(self):
        """The moves of each numbered row, without their notes."""
        rows = []
        for li in self.d.find_elements(self.By.CSS_SELECTOR, "#moves li"):
            items = li.find_elements(self.By.CSS_SELECTOR, ":scope > .move, :scope > .ellipsis")
            rows.append(" ".join(item.text for item in items))
        return rows

    def waitmoves(self, expected):
        """Waits for the page ready with these rows of moves (the list may be
        drawn anew while it is read)."""
        def shown():
            try:
                return self.body("state") in ("ready", "over") and self.movelist() == expected
            except Exception:
                return False
        self.wait(f"the moves {expected}", shown)

    def texts(self, selector):
        return [e.text for e in self.d.find_elements(self.By.CSS_SELECTOR, selector)]

    def clickmove(self, selector, text):
        for e in self.d.find_elements(self.By.CSS_SELECTOR, selector):
            if e.text == text:
                e.click()
                return
        raise AssertionError(f"no move {text!r} among {self.texts(selector)}")

    def set(self, id, text):
        field = self.d.find_element(self.By.ID, id)
        field.clear()
        field.send_keys(text)

    def press(self, id):
        self.d.find_element(self.By.ID, id).click()


def position(fen):
    """The pieces of a position text as the page shows them."""
    found = {}
    for field in fen.split(":")[1:]:
        colour = "white" if field[0] == "W" else "black"
        for item in filter(None, field[1:].split(",")):
            found[int(item.lstrip("K"))] = colour + (" king" if item.startswith("K") else "")
    return found


def playgame(p, url, screenshot):
    p.d.get(url)
    p.wait("the board", lambda: p.body("drawnms") is not None)
    p.ready(0)
    assert len(p.pieces()) == 24, p.pieces()
    evaluationchoice(p, url)
    searchchoice(p, url)
    p.set("movetime", "0.1")

    # Black's first move by dragging the man; Vorn answers.
    p.drag(11, 15)
    p.ready(2)
    first = p.movelist()
    assert first[0].startswith("11-15 "), first

    # A second move: the first legal one, square by square.
    legal = post(url, "/api/moves", {"fen": p.body("fen")})["moves"]
    chosen = legal[0]
    before = p.body("fen")
    for square in chosen["path"]:
        p.click(square)
    p.ready(4)
    assert p.movelist()[1].startswith(chosen["text"] + " "), (p.movelist(), chosen)

    # Take back: the second move and Vorn's reply are gone.
    p.press("takeback")
    p.ready(2)
    assert p.body("fen") == before, (p.body("fen"), before)
    assert position(before) == p.pieces()
    assert p.movelist() == first, p.movelist()

    # A position text with a double jump for Black, entered square by square.
    p.set("fen", "B:W14,23,30,31,32:B9,1,2")
    p.press("loadfen")
    p.ready(0)
    assert p.pieces() == position("B:W14,23,30,31,32:B1,2,9"), p.pieces()
    musts = p.d.find_elements(p.By.CSS_SELECTOR, "g.piece.must")
    assert [int(g.get_attribute("data-piece")) for g in musts] == [9], "the capture is not marked"
    p.click(9)
    p.click(18)
    # Half way: nothing played yet, the jumped piece dimmed.
    assert p.body("plies") == "0"
    assert p.d.find_elements(p.By.CSS_SELECTOR, 'g.piece.taken[data-piece="14"]'), "the jumped man is not marked"
    p.click(27)
    p.ready(2)
    moves = p.movelist()
    assert moves[0].startswith("9x27 "), moves
    after = p.pieces()
    # Both jumped men are gone; White must take the man on 27 back, with
    # 31x22 or 32x23, whichever the engine likes (it may read databases).
    assert 14 not in after and 27 not in after, after
    assert sorted(c for c in after.values()) == ["black", "black", "white", "white", "white"], after
    assert position(p.body("fen")) == after
    p.d.save_screenshot(screenshot)

    # A position set up square by square: a black king on 1 (two clicks), a
    # white man on 32 (three clicks).
    p.press("edit")
    p.press("editclear")
    for square, clicks in ((1, 2), (32, 3)):
        for _ in range(clicks):
            p.click(square)
    assert p.pieces() == {1: "black king", 32: "white"}, p.pieces()
    p.press("editdone")
    p.wait("the position set up", lambda: p.body("fen") == "B:W32:BK1" and p.body("state") in ("ready", "over"))
    assert p.pieces() == {1: "black king", 32: "white"}, p.pieces()

    # A PDN game pasted in, both sides played by hand: no engine move follows.
    from selenium.webdriver.support.ui import Select
    Select(p.d.find_element(p.By.ID, "humanside")).select_by_value("both")
    p.set("pdntext", '[Event "test"]\n1. 11-15 23-19 {a comment} 2. 8-11 22-17 *')
    p.press("pastepdn")
    p.ready(4)
    assert p.movelist() == ["11-15 23-19", "8-11 22-17"], p.movelist()
    assert p.texts("#moves .comment") == ["a comment"], p.texts("#moves .comment")

    readpdnandsidelines(p, url)
    largepdnfile(p)
    bestlines(p, url)
    databaseanalysis(p, url, os.path.join(os.path.dirname(screenshot), "database.png"))
    return moves


def evaluationchoice(p, url):
    """The evaluation beside the book mode: the learned one is offered only
    when the engine has its weights, and a choice on the page reaches the
    server's setting."""
    from selenium.webdriver.support.ui import Select
    settings = get(url, "/api/settings")
    p.wait("the settings shown", lambda: p.body("evaluation") == "0")
    select = p.d.find_element(p.By.ID, "evaluation")
    learned = select.find_element(p.By.CSS_SELECTOR, 'option[value="1"]')
    assert (learned.get_attribute("disabled") is None) == settings["learned"], settings
    if not settings["learned"]:
        assert "not loaded" in learned.get_attribute("title"), learned.get_attribute("title")
        return
    for value in (1, 0):
        Select(select).select_by_value(str(value))
        p.wait(f"evaluation {value} shown", lambda: p.body("evaluation") == str(value))
        assert get(url, "/api/settings")["evaluation"] == value


def searchchoice(p, url):
    """The search beside the evaluation: a choice on the page reaches the
    server's setting."""
    from selenium.webdriver.support.ui import Select
    select = p.d.find_element(p.By.ID, "search")
    for value in (1, 0):
        Select(select).select_by_value(str(value))
        p.wait(f"search {value} shown", lambda: p.body("search") == str(value))
        assert get(url, "/api/settings")["search"] == value


def databaseanalysis(p, url, screenshot):
    """The analysis of a won ending of two kings against one: the databases'
    value with the winner's moves to its conversion, and every move by it,
    the fastest win first, as /api/database gives them."""
    fen = "W:WK10,K15:BK1"
    p.set("fen", fen)
    p.press("loadfen")
    p.ready(0)
    p.press("analyse")
    p.wait("the databases' value", lambda: p.d.find_element(p.By.ID, "database").text.startswith("win, converts in "))
    p.press("stop")
    p.wait("the analysis stopped", lambda: p.body("state") in ("ready", "over"))
    expected = post(url, "/api/database", {"fen": fen})
    assert p.d.find_element(p.By.ID, "database").text == expected["text"], expected
    shown = [item.get_attribute("textContent") for item in p.d.find_elements(p.By.CSS_SELECTOR, "#dbmoves li")]
    assert shown == [f"{m['move']}  {m['text']}" for m in expected["moves"]], (shown, expected)
    p.d.save_screenshot(screenshot)


def readpdnandsidelines(p, url):
    """A PDN game with a comment before its moves, a mark and a side line,
    read by the server: the page shows them, plays through the side line and
    on from its end, and saves the game through the server's writer."""
    text = ('[Event "side lines"]\n{Before the first move.}\n'
            '1. 11-15! 23-19 {the usual reply} (22-18 15x22 25x18) 2. 8-11 22-17 *')
    game = post(url, "/api/pdn/read", {"text": text})["games"][0]
    side = game["moves"][1]["variations"][0]["moves"]
    p.set("pdntext", text)
    p.press("pastepdn")
    p.waitmoves(["11-15! 23-19", "8-11 22-17"])
    p.ready(4)
    assert p.d.find_element(p.By.ID, "gamecomments").text == "Before the first move."
    assert p.texts("#moves .notes .comment") == ["the usual reply"], p.texts("#moves .notes .comment")
    assert p.texts("#moves .side .move") == ["22-18", "15x22", "25x18"], p.texts("#moves .side .move")

    # Through the side line: a click on its second move, a step on, two
    # back, and one more back to the position it starts from.
    p.clickmove("#moves .side .move", "15x22")
    p.wait("the side line's position", lambda: p.body("viewfen") == side[1]["fen"])
    assert p.pieces() == position(side[1]["fen"]), p.pieces()
    assert p.body("plies") == "4"
    for press, fen in (("forward", side[2]["fen"]), ("back", side[1]["fen"]), ("back", side[0]["fen"]),
                       ("back", game["moves"][0]["fen"])):
        p.press(press)
        p.wait(f"{press} to {fen}", lambda: p.body("viewfen") == fen)
    # Back to the game, then on from the side line's end as a game.
    p.press("tothegame")
    p.wait("the game again", lambda: p.body("viewfen") == "")
    assert p.body("fen") == game["moves"][3]["fen"]
    p.clickmove("#moves .side .move", "25x18")
    p.wait("the side line's end", lambda: p.body("viewfen") == side[2]["fen"])
    p.press("playfromhere")
    p.waitmoves(["11-15! 22-18", "15x22 25x18"])
    p.ready(4)
    assert p.body("fen") == side[2]["fen"], p.body("fen")

    # Saved through the server's writer: the record's tags and comment kept.
    p.set("pdntext", "")
    p.press("savepdn")
    p.wait("the saved PDN", lambda: "*" in p.d.find_element(p.By.ID, "pdntext").get_attribute("value"))
    saved = p.d.find_element(p.By.ID, "pdntext").get_attribute("value")
    assert saved.startswith('[Event "side lines"]\n[Result "*"]\n\n{Before the first move.} 1. 11-15! 22-18 2. 15x22 '
                            '25x18 *\n'), saved
    reread = post(url, "/api/pdn/read", {"text": saved})["games"]
    assert len(reread) == 1 and reread[0]["sound"], reread


def largepdnfile(p):
    """A PDN file larger than a request body may be (a club's file of many
    games), opened through the file chooser: every game is listed, and the
    one chosen is loaded."""
    from selenium.webdriver.support.ui import Select
    game = ('[Event "Club"]\n[Black "Smith"]\n[White "Jones"]\n\n'
            '1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 1/2-1/2\n\n')
    count = 300 * 1024 // len(game) + 1
    text = game * count + '[Event "Last of the file"]\n\n1. 9-14 22-18 *\n'
    folder = tempfile.mkdtemp(prefix="vorn-pdn-")
    try:
        path = os.path.join(folder, "club.pdn")
        with open(path, "w") as f:
            f.write(text)
        p.d.find_element(p.By.ID, "loadpdn").send_keys(path)
        p.waitmoves(["11-15 23-19", "8-11 22-17", "4-8 17-13"])
        choice = p.d.find_element(p.By.ID, "pdngame")
        options = choice.find_elements(p.By.TAG_NAME, "option")
        assert choice.is_displayed() and len(options) == count + 1, len(options)
        assert options[-1].text == f"game {count + 1} (Last of the file): *, 2 plies", options[-1].text
        Select(choice).select_by_value(str(count + 1))
        p.waitmoves(["9-14 22-18"])
        p.ready(2)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def bestlines(p, url):
    """The best lines of the position shown: as many as asked, each its move,
    its value and the moves that follow it."""
    from selenium.webdriver.support.ui import Select
    Select(p.d.find_element(p.By.ID, "linecount")).select_by_visible_text("2")
    p.press("bestlines")
    p.wait("the best lines", lambda: len(p.texts("#lines li")) == 2 and p.body("state") == "ready")
    legal = {m["text"] for m in post(url, "/api/moves", {"fen": p.body("fen")})["moves"]}
    for item in p.d.find_elements(p.By.CSS_SELECTOR, "#lines li"):
        # The move, its value and its line, two spaces apart (as written,
        # not as drawn, which joins the spaces).
        line = item.get_attribute("textContent")
        move, value, moves = (line.split("  ") + ["", ""])[:3]
        assert move in legal, (line, legal)
        assert value, line
        assert moves and all(re.fullmatch(r"\d+(-\d+|(x\d+)+)", m) for m in moves.split(" ")), line


def measure(p, url):
    """Page request to board drawn, and the server's share of a move."""
    drawn = []
    for _ in range(5):
        p.d.get(url)
        p.wait("the board", lambda: p.body("drawnms") is not None)
        timing = p.d.execute_script(
            "const n = performance.getEntriesByType('navigation')[0];"
            "return [n.requestStart, Number(document.body.dataset.drawnms)];")
        drawn.append(timing[1] - timing[0])
    print(f"page request to board drawn: {min(drawn):.1f}..{max(drawn):.1f} ms over {len(drawn)} loads")
    fen, history, added = "start", [], []
    for _ in range(100):
        start = time.perf_counter()
        answer = post(url, "/api/move", {"fen": fen, "history": history, "time": 0.01})
        total = 1000 * (time.perf_counter() - start)
        added.append(total - answer["searchms"])
        if answer.get("result") or answer.get("claim"):
            fen, history = "start", []
        else:
            history.append(fen)
            fen = answer["fen"]
    added.sort()
    print(f"server latency over 100 moves (answer minus search): median {added[50]:.2f} ms, "
          f"90% {added[90]:.2f} ms, largest {added[-1]:.2f} ms")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vorn", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--measure", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.artefacts, exist_ok=True)
    home = tempfile.mkdtemp(prefix="vorn-browser-")
    server = None
    driver = None
    try:
        server, url = startserver(args.vorn, home)
        driver = browser(os.path.join(home, "profile"))
        p = page(driver, url)
        screenshot = os.path.join(args.artefacts, "serve.png")
        try:
            moves = playgame(p, url, screenshot)
        except BaseException:
            driver.save_screenshot(screenshot)
            raise
        print(f"serve_browser: the page played {moves}; screenshot in {args.artefacts}/serve.png")
        if args.measure:
            measure(p, url)
        print("1 passed, 0 failed")
    finally:
        if driver is not None:
            driver.quit()
        if server is not None:
            server.terminate()
            try:
                server.wait(timeout=20)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
