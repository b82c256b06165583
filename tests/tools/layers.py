#!/usr/bin/env python3
"""The layers' arrows point down: no file includes a header of a layer above its own.
   layers.py ROOT   (the checkout); prints each include that crosses, exits 1 if any."""
import os, re, sys

root = sys.argv[1]
# The entries start the program on their machine: they alone may include it.
entries = {'main.cpp', 'machines/web/main.cpp'}
# What each folder may include, itself among them (the deepest folder that matches
# counts); machines/real itself may include any of its device folders. The one place
# the layers' rule is written: HACKING.md and CMakeLists.txt point here.
allowed={
 'core':{'core'},
 'devices':{'devices','core'},
 'present':{'present','devices','core'},
 'runtime':{'runtime','present','devices','core'},
 'program':{'program','runtime'},
 'machines/sim':{'machines/sim','runtime','present','devices','core'},
 'machines/web':{'machines/web','runtime','present','devices','core'},
 'machines/real/sdl':{'machines/real/sdl'},
 'machines/real/audio':{'machines/real/audio','machines/real/sdl','devices','core'},
 'machines/real/terminal':{'machines/real/terminal','devices','core'},
 'machines/real/termdisplay':{'machines/real/termdisplay','machines/real/terminal','devices','core'},
 'machines/real/window':{'machines/real/window','machines/real/sdl','devices','core'},
 'machines/real':{'machines/real','runtime','present','devices','core'},
}
def layer(path):
    best=None
    for k in allowed:
        if path==k or path.startswith(k+'/'):
            if best is None or len(k)>len(best): best=k
    return best
bad=0
for d,_,fs in os.walk(os.path.join(root,'src')):
    for f in fs:
        p=os.path.relpath(os.path.join(d,f),os.path.join(root,'src'))
        L=layer(p)
        if p in entries: continue
        if L is None: continue
        for m in re.finditer(r'#include "([^"]+)"',open(os.path.join(d,f)).read()):
            inc=m.group(1); IL=layer(inc)
            if IL is None: continue
            if L=='machines/real' : ok = IL in allowed[L] or IL.startswith('machines/real')
            else: ok = IL in allowed[L]
            if not ok: print(f"{p} -> {inc}"); bad+=1
sys.exit(1 if bad else 0)
