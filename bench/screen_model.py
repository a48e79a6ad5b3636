"""The benchmark's own view of an 80 x 25 terminal, written apart from Kestrin's frame writer:
`Screen` follows the bytes a program sends (the sequences a full-screen program uses), and
`shortest_update` computes how few bytes could bring a terminal that erases with its background
colour from one screen to another, so the frame writer is compared with an encoder that is not
itself."""
import re

ROWS, COLUMNS = 25, 80
BLANK = (" ", None, 0, 0)  # glyph, foreground (None: the terminal's default), background, blink
sequence = re.compile(rb"\x1b\[([0-9;?]*)([ -/]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


class Screen:
    def __init__(self):
        self.cells = [[BLANK] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.wrap_pending = False
        self.pen = (None, 0, 0)

    def feed(self, data):
        text_start = 0
        for match in sequence.finditer(data):
            self.text(data[text_start:match.start()].decode("utf-8", "replace"))
            text_start = match.end()
            if match.group(3) is not None and not match.group(2) and not match.group(1).startswith(b"?"):
                self.control(match.group(3).decode(), [int(p) if p else 0 for p in match.group(1).decode().split(";")])
        self.text(data[text_start:].decode("utf-8", "replace"))

    def text(self, text):
        for ch in text:
            if ch == "\r":
                self.column, self.wrap_pending = 0, False
            elif ch == "\n":
                self.row = min(self.row + 1, ROWS - 1)
            elif ch == "\b":
                self.column, self.wrap_pending = max(self.column - 1, 0), False
            elif ch >= " ":
                if self.wrap_pending:
                    self.row, self.column, self.wrap_pending = min(self.row + 1, ROWS - 1), 0, False
                self.cells[self.row][self.column] = (ch,) + self.pen
                if self.column == COLUMNS - 1:
                    self.wrap_pending = True
                else:
                    self.column += 1

    def erase(self, row, first, last):
        for column in range(first, last):
            self.cells[row][column] = (" ", None, self.pen[1], 0)

    def control(self, final, p):
        n = max(p[0], 1)
        self.wrap_pending = False if final in "HGCABKXJ" else self.wrap_pending
        if final == "H":
            self.row, self.column = min(n, ROWS) - 1, min(max(p[1] if len(p) > 1 else 1, 1), COLUMNS) - 1
        elif final == "G":
            self.column = min(n, COLUMNS) - 1
        elif final == "C":
            self.column = min(self.column + n, COLUMNS - 1)
        elif final == "A":
            self.row = max(self.row - n, 0)
        elif final == "B":
            self.row = min(self.row + n, ROWS - 1)
        elif final == "X":
            self.erase(self.row, self.column, min(self.column + n, COLUMNS))
        elif final == "K":
            self.erase(self.row, self.column, COLUMNS)
        elif final == "J" and p[0] == 2:
            for row in range(ROWS):
                self.erase(row, 0, COLUMNS)
        elif final == "m":
            foreground, background, blink = self.pen
            for code in p:
                if code == 0:
                    foreground, background, blink = None, 0, 0
                elif 30 <= code <= 37 or 90 <= code <= 97:
                    foreground = code
                elif 40 <= code <= 47:
                    background = code - 40
                elif code in (5, 25):
                    blink = 1 if code == 5 else 0
            self.pen = (foreground, background, blink)


def looks(cell):
    """What a cell shows: a blank shows only its background."""
    return ("", None, cell[2], 0) if cell[0] == " " else cell


def sgr(pen, cell):
    """The shortest colour change from the pen to what the cell needs."""
    foreground, background, blink = pen
    want_fg, want_bg, want_blink = (foreground, cell[2], blink) if cell[0] == " " else cell[1:]
    changed = [str(v) for v, old in ((want_fg, foreground), (40 + want_bg, 40 + background)) if v != old]
    if want_blink != blink:
        changed.append("5" if want_blink else "25")
    return ("\x1b[" + ";".join(changed) + "m" if changed else ""), (want_fg, want_bg, want_blink)


def move_cost(row, column, to_row, to_column, known):
    """The fewest bytes of a cursor move on an 80-column terminal (CUP, CHA, CUF, CUU, CUD,
    CR, LF, BS)."""
    if known and (row, column) == (to_row, to_column):
        return 0
    best = len(f"\x1b[{to_row + 1};{to_column + 1}H")
    if known:
        down = to_row - row
        vertical = 0 if down == 0 else min(down, len(f"\x1b[{down}B")) if down > 0 else len(f"\x1b[{-down}A")
        left = column - to_column
        along = (0 if left == 0 else 1 if to_column == 0 else min(left, len(f"\x1b[{to_column + 1}G")) if left > 0
                 else min(len(f"\x1b[{-left}C"), len(f"\x1b[{to_column + 1}G")))
        best = min(best, vertical + along)
    return best


def glyph_bytes(cell):
    return len(cell[0].encode())


def shortest_update(old, new, cursor=None, pen=(None, 0, 0)):
    """Bytes that bring a background-erasing terminal from `old` (None: unknown, so erased
    first in the commonest background of the blanks) to `new`, greedily: each changed cell is
    reached by the cheaper of a move and writing again the cells in between, and a run of
    blanks of one background is erased where that is shorter than writing it."""
    total = 0
    if old is None:
        backgrounds = [cell[2] for line in new for cell in line if cell[0] == " "]
        common = max(set(backgrounds), key=backgrounds.count)
        total += len(f"\x1b[0;{40 + common}m\x1b[2J")
        old = [[(" ", None, common, 0)] * COLUMNS for _ in range(ROWS)]
        pen, cursor = (None, common, 0), None
    row, column = cursor if cursor else (0, 0)
    known = cursor is not None
    for r in range(ROWS):
        c = 0
        while c < COLUMNS:
            if looks(old[r][c]) == looks(new[r][c]):
                c += 1
                continue
            cell = new[r][c]
            move = move_cost(row, column, r, c, known)
            if known and row == r and column < c:
                gap = new[r][column:c]
                if all(sgr(pen, g)[0] == "" for g in gap):
                    move = min(move, sum(glyph_bytes(g) for g in gap))
            change, pen = sgr(pen, cell)
            if cell[0] == " ":
                end = c
                while end < COLUMNS and new[r][end][0] == " " and new[r][end][2] == cell[2]:
                    end += 1
                erase = 3 if end == COLUMNS else len(f"\x1b[{end - c}X") + len(f"\x1b[{end - c}C")
                if erase < end - c:
                    total += move + len(change) + erase
                    row, column, known = r, (c if end == COLUMNS else end), True
                    c = end
                    continue
            total += move + len(change) + glyph_bytes(cell)
            row, column, known = r, c + 1, True
            if column == COLUMNS:  # the wrap takes the next character to the next row's start
                row, column = (r + 1, 0) if r + 1 < ROWS else (r, c)
            c += 1
    return total
