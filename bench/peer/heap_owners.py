"""Bytes held by owner, from heaptrack's folded stacks of held memory (bench/peer/run-heap-owners):
each stack goes to the innermost function of ours on it (named engine:: or game::; a library
template that only takes one of ours as an argument is not ours), with DEPTH of its callers; a
stack with none of ours goes to its outermost frame."""
import collections
import re
import sys

path, depth = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 1
top = int(sys.argv[3]) if len(sys.argv) > 3 else 40


def short(frame):
    return re.sub(r"\(.*", "", frame).strip()[:90]


def ours(frame):
    name = short(frame)
    return "engine::" in name or "game::" in name


held = collections.Counter()
total = 0
with open(path) as f:
    for line in f:
        stack, _, size = line.rstrip().rpartition(" ")
        if not size.isdigit():
            continue
        total += int(size)
        frames = [x for x in stack.split(";") if x]
        owner = None
        for i in range(len(frames) - 1, -1, -1):
            if ours(frames[i]):
                owner = " < ".join(short(frames[j]) for j in range(i, max(-1, i - depth), -1))
                break
        held[owner or "(none of ours) " + (short(frames[0]) if frames else "?")] += int(size)

print(f"held in all: {total / 1e6:.2f} MB")
print("| MB | owner |")
print("|---:|---|")
for owner, size in held.most_common(top):
    print(f"| {size / 1e6:.3f} | `{owner}` |")
