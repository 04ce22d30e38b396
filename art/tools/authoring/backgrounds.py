# Authoring helper: writes backgrounds.svg.
# Run from anywhere with python3; the build itself only reads the files it writes.
import os
ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
import random, math
tiles = {
 1: ("#0a1033", ["#2a4fb0","#1f7fc0","#3a2a9a","#2c3aa0","#1a5ab0"], "#6fd0ff"),
 2: ("#140b33", ["#6a2fb0","#8a3aa8","#3c2c9c","#4a2390","#5a3ac0"], "#e09cff"),
 3: ("#061a2a", ["#117a8a","#1f5aa8","#138a7a","#243a98","#0f6a9a"], "#7fffe0"),
 4: ("#150a2c", ["#8a2a7a","#3a2ab0","#b0386a","#5a2a9a","#6a2a8a"], "#ff9ad0"),
}
profile = [(round(d,3), (1-d*d)**3) for d in [i/14 for i in range(15)]]
out=['<?xml version="1.0" encoding="UTF-8"?>',
'''<!-- Four 256 x 256 tiles, one per stage. The game repeats a tile 8 x 8 under
     the turning disc, so every cloud and star is drawn nine times (shifted by
     one tile in each direction) and clipped to the tile: the picture is
     periodic and the edges meet without a seam. The clouds are soft radial
     gradients rather than blurs, which would darken the tile edges. Kept dark
     and calm so the bubbles stand out. -->''',
'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"',
'     width="1024" height="256" viewBox="0 0 1024 256">','  <defs>',
'    <clipPath id="tile"><rect width="256" height="256"/></clipPath>',
'    <radialGradient id="glint"><stop offset="0" stop-color="#d8f2ff" stop-opacity="0.8"/><stop offset="0.3" stop-color="#bfe9ff" stop-opacity="0.25"/><stop offset="1" stop-color="#bfe9ff" stop-opacity="0"/></radialGradient>']
blobs={}
grad_stops={}
for t,(base,cols,wisp) in tiles.items():
    rnd=random.Random(100+t)
    bl=[]
    for i,c in enumerate(cols):
        stops=''.join(f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a:.3f}"/>' for o,a in profile)
        grad_stops[f't{t}c{i}'] = stops
    stops=''.join(f'<stop offset="{o}" stop-color="{wisp}" stop-opacity="{a:.3f}"/>' for o,a in profile)
    grad_stops[f't{t}w'] = stops
    # large soft clouds, then a few thin bright wisps
    for k in range(9):
        c=k%len(cols)
        bl.append((f't{t}c{c}', rnd.uniform(0,256), rnd.uniform(0,256), rnd.uniform(60,130), rnd.uniform(40,80), rnd.uniform(-40,40), rnd.uniform(0.35,0.6)))
    for k in range(3):
        bl.append((f't{t}w', rnd.uniform(0,256), rnd.uniform(0,256), rnd.uniform(80,130), rnd.uniform(14,24), rnd.uniform(-30,30), rnd.uniform(0.10,0.16)))
    blobs[t]=bl
out.append('''    <g id="stars" fill="#ffffff">
      <circle cx="23" cy="41" r="1.4"/><circle cx="71" cy="12" r="1.0"/><circle cx="118" cy="58" r="1.2"/>
      <circle cx="160" cy="21" r="0.9"/><circle cx="203" cy="77" r="1.5"/><circle cx="241" cy="33" r="1.0"/>
      <circle cx="36" cy="112" r="0.9"/><circle cx="88" cy="140" r="1.3"/><circle cx="147" cy="119" r="1.0"/>
      <circle cx="190" cy="161" r="1.1"/><circle cx="229" cy="131" r="0.9"/><circle cx="14" cy="189" r="1.1"/>
      <circle cx="61" cy="221" r="1.0"/><circle cx="109" cy="201" r="1.5"/><circle cx="158" cy="238" r="0.9"/>
      <circle cx="211" cy="209" r="1.2"/><circle cx="250" cy="250" r="1.0"/><circle cx="131" cy="170" r="0.8"/>
      <circle cx="55" cy="80" r="0.8"/><circle cx="180" cy="100" r="0.8"/><circle cx="100" cy="95" r="0.7"/>
      <circle cx="8" cy="140" r="0.7"/><circle cx="170" cy="60" r="0.7"/><circle cx="236" cy="180" r="0.7"/>
      <circle cx="203" cy="77" r="8" fill="url(#glint)"/><circle cx="109" cy="201" r="8" fill="url(#glint)"/>
      <circle cx="23" cy="41" r="7" fill="url(#glint)"/>
    </g>''')
# Gradients in user space, one per cloud: rsvg sizes bounding-box gradients of
# <use> copies by the whole group, which would cut the clouds off sharply.
gid = 0
for t,bl in blobs.items():
    group = []
    for (g,x,y,rx,ry,rot,op) in bl:
        gid += 1
        src = g
        stops = grad_stops[src]
        out.append(f'    <radialGradient id="u{gid}" gradientUnits="userSpaceOnUse" cx="{x:.0f}" cy="{y:.0f}" r="{rx:.0f}" gradientTransform="translate({x:.0f} {y:.0f}) scale(1 {ry/rx:.4f}) translate({-x:.0f} {-y:.0f})">{stops}</radialGradient>')
        group.append(f'      <ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" transform="rotate({rot:.0f} {x:.0f} {y:.0f})" fill="url(#u{gid})" opacity="{op:.2f}"/>')
    out.append(f'    <g id="c{t}">')
    out += group
    out.append('    </g>')
out.append('  </defs>')
def wrap(ref):
    s=[]
    for dy in (-256,0,256):
        s.append('      '+''.join(f'<use xlink:href="#{ref}" x="{dx}" y="{dy}"/>' for dx in (-256,0,256)))
    return '\n'.join(s)
for t,(base,cols,wisp) in tiles.items():
    out.append(f'  <g transform="translate({(t-1)*256} 0)" clip-path="url(#tile)">')
    out.append(f'    <rect width="256" height="256" fill="{base}"/>')
    out.append(f'    <g>\n{wrap(f"c{t}")}\n    </g>')
    out.append(f'    <g opacity="0.75" transform="rotate({(t-1)*90} 128 128)">\n{wrap("stars")}\n    </g>')
    out.append('  </g>')
out.append('</svg>')
open(ART + '/pictures/backgrounds.svg','w').write('\n'.join(out)+'\n')
