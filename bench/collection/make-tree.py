#!/usr/bin/env python3
"""Makes the synthetic picture tree the rebuild benchmark walks.

About 100,000 empty files in 5,000 folders over 6 levels, with mixed-case picture and
other extensions, some dot-files (3%, or the share given) and dot-folders, and one symbolic
link back to the top. Deterministic: the same arguments make the same tree.
  make-tree.py [ROOT [FOLDERS [FILES_PER_FOLDER [DOT_FILE_SHARE]]]]
"""
import os
import random
import sys


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "/tmp/pictavo-bench-tree"
    folders_wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    files_per_folder = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    dot_files = float(sys.argv[4]) if len(sys.argv) > 4 else 0.03
    rng = random.Random(2026)
    extensions = ["jpg", "JPG", "jpeg", "JPEG", "Jpg", "bmp", "BMP", "gif", "GIF", "png", "txt"]

    os.makedirs(root, exist_ok=True)
    level = [root]
    made = 0
    for depth in range(6):
        next_level = []
        for parent in level:
            for i in range(4):
                if made >= folders_wanted:
                    break
                hidden = rng.random() < 0.02
                name = (".cache%d" % i) if hidden else ("Album %d-%d" % (depth, i))
                path = os.path.join(parent, name)
                os.makedirs(path, exist_ok=True)
                next_level.append(path)
                made += 1
        level = next_level

    files = 0
    for folder, _, _ in os.walk(root):
        for i in range(files_per_folder):
            ext = rng.choice(extensions)
            name = ("." if rng.random() < dot_files else "") + "IMG_%05d.%s" % (i, ext)
            with open(os.path.join(folder, name), "w"):
                pass
            files += 1

    loop = os.path.join(root, "Album 0-0", "Album 1-0", "back-to-top")
    if not os.path.islink(loop):
        os.symlink(root, loop)
    print("%s: %d folders, %d files, one loop at %s" % (root, made + 1, files, loop))


if __name__ == "__main__":
    main()
