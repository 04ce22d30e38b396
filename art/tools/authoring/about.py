# Authoring helper: writes about.svg.
# Run from anywhere with python3; the build itself only reads the files it writes.
import os
ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
import math, random
rnd = random.Random(7)
W,H = 600,800
cx,cy = 300,500
r = 21
cols = ["#e04848","#48c848","#3858f0","#ecd428","#a868d0","#f08828","#38a8ff"]
out=['<?xml version="1.0" encoding="UTF-8"?>',
'<!-- The picture beside the main and settings menus: a level in play, the disc',
'     of bubbles round its small world, the dropper above, stars breaking free. -->',
f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
'''  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0.4" y2="1">
      <stop offset="0" stop-color="#1c2a7a"/><stop offset="0.5" stop-color="#140f4a"/><stop offset="1" stop-color="#0a0624"/>
    </linearGradient>
    <radialGradient id="nebA" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#7a3ad8" stop-opacity="0.55"/><stop offset="0.5" stop-color="#7a3ad8" stop-opacity="0.22"/><stop offset="1" stop-color="#7a3ad8" stop-opacity="0"/>
    </radialGradient>
    <radialGradient id="nebB" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#2a9ae0" stop-opacity="0.5"/><stop offset="0.5" stop-color="#2a9ae0" stop-opacity="0.2"/><stop offset="1" stop-color="#2a9ae0" stop-opacity="0"/>
    </radialGradient>
    <radialGradient id="ball" cx="0.38" cy="0.32" r="0.72">
      <stop offset="0" stop-color="#ffffff" stop-opacity="0.95"/><stop offset="0.3" stop-color="#ffffff" stop-opacity="0.25"/><stop offset="0.8" stop-color="#000000" stop-opacity="0.15"/><stop offset="1" stop-color="#000000" stop-opacity="0.45"/>
    </radialGradient>
    <linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0.1" stop-color="#fffbe6"/><stop offset="0.5" stop-color="#ffd65a"/><stop offset="0.9" stop-color="#f59a1c"/>
    </linearGradient>
    <linearGradient id="brass" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#fff0b0"/><stop offset="0.5" stop-color="#f2b441"/><stop offset="1" stop-color="#a4600c"/>
    </linearGradient>
    <radialGradient id="world" cx="0.38" cy="0.34" r="0.75">
      <stop offset="0" stop-color="#5b7cff"/><stop offset="0.45" stop-color="#3446c8"/><stop offset="0.85" stop-color="#1e1c7a"/><stop offset="1" stop-color="#150f4e"/>
    </radialGradient>
    <radialGradient id="air" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0.8" stop-color="#7fe8ff" stop-opacity="0"/><stop offset="1" stop-color="#c8f6ff" stop-opacity="0.8"/>
    </radialGradient>
    <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
      <stop offset="0" stop-color="#fff6c8" stop-opacity="0.9"/><stop offset="0.3" stop-color="#ffd65a" stop-opacity="0.35"/><stop offset="1" stop-color="#ffd65a" stop-opacity="0"/>
    </radialGradient>
    <linearGradient id="metal" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#4a4fb0"/><stop offset="1" stop-color="#1a1850"/>
    </linearGradient>
    <clipPath id="card"><rect x="8" y="8" width="584" height="784" rx="36"/></clipPath>
  </defs>''']
def star(x,y,R,rr,sw=1.5):
    pts=[]
    for k in range(10):
        a=-math.pi/2+k*math.pi/5; q=R if k%2==0 else rr
        pts.append(f"{x+q*math.cos(a):.1f} {y+q*math.sin(a):.1f}")
    return f'<path d="M {" L ".join(pts)} Z" fill="url(#gold)" stroke="#7a3300" stroke-width="{sw}" stroke-linejoin="round"/>'
def bubble(x,y,rad,c):
    return f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rad}" fill="{c}"/><circle cx="{x:.1f}" cy="{y:.1f}" r="{rad}" fill="url(#ball)"/>'
out.append('  <rect x="8" y="8" width="584" height="784" rx="36" fill="url(#sky)"/>')
out.append('  <g clip-path="url(#card)">')
out.append('    <ellipse cx="150" cy="250" rx="260" ry="170" fill="url(#nebA)"/><ellipse cx="470" cy="640" rx="250" ry="180" fill="url(#nebB)"/><ellipse cx="480" cy="160" rx="160" ry="120" fill="url(#nebB)"/>')
s=[]
for _ in range(90):
    s.append(f'<circle cx="{rnd.uniform(10,590):.1f}" cy="{rnd.uniform(10,790):.1f}" r="{rnd.uniform(0.6,1.9):.1f}" fill="#ffffff" fill-opacity="{rnd.uniform(0.35,0.95):.2f}"/>')
out.append('    '+''.join(s))
# the bubble disc
cells=[]
for q in range(-7,8):
    for p in range(-7,8):
        x = cx + 2*r*(p + q*0.5); y = cy + 2*r*q*math.sqrt(3)/2
        d = math.hypot(x-cx, y-cy)
        if d < 2.1*r: continue
        ang = math.atan2(y-cy, x-cx)
        limit = 190 + 28*math.sin(3*ang+0.7) + 18*math.sin(5*ang+2)
        if d > limit: continue
        cells.append((x,y,d))
out.append(f'    <circle cx="{cx}" cy="{cy}" r="250" fill="url(#nebA)"/>')
stars_at = set(rnd.sample(range(len(cells)), 6))
b=[]
for k,(x,y,d) in enumerate(cells):
    c = cols[rnd.randrange(len(cols))]
    b.append(bubble(x,y,r-0.5,c))
    if k in stars_at: b.append(star(x,y,14,6))
out.append('    '+''.join(b))
out.append(f'    <circle cx="{cx}" cy="{cy}" r="{3*r}" fill="url(#world)"/>')
out.append(f'    <path d="M {cx-40} {cy-30} C {cx-20} {cy-50} {cx+10} {cy-40} {cx+5} {cy-20} C {cx} {cy-5} {cx-30} {cy} {cx-40} {cy-30} Z" fill="#3fcaa0"/>')
out.append(f'    <path d="M {cx+15} {cy+15} C {cx+35} {cy+5} {cx+50} {cy+25} {cx+35} {cy+40} C {cx+20} {cy+50} {cx+5} {cy+30} {cx+15} {cy+15} Z" fill="#3fcaa0"/>')
out.append(f'    <circle cx="{cx}" cy="{cy}" r="{3*r}" fill="url(#air)"/>')
# the dropper at the top, drawn like the one in play: housing, glass tube, queue, nozzle
out.append('    <path d="M 203 0 A 97 97 0 0 0 300 97 C 312 97 320 90 320 78 L 320 0 Z" fill="url(#metal)"/>')
out.append('    <path d="M 190 0 A 110 110 0 0 0 300 110" fill="none" stroke="#63d6ff" stroke-opacity="0.35" stroke-width="46"/>')
out.append('    <path d="M 190 0 A 110 110 0 0 0 300 110" fill="none" stroke="#c3ceff" stroke-width="40"/>')
out.append('    <path d="M 190 0 A 110 110 0 0 0 300 110" fill="none" stroke="#0a0d2c" stroke-width="35"/>')
out.append('    <path d="M 172 0 A 128 128 0 0 0 230 104" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="2.5" stroke-linecap="round"/>')
out.append('    <rect x="234" y="14" width="46" height="28" rx="8" fill="#02040f" stroke="#9fe6ff" stroke-width="2"/>')
out.append('    <text x="257" y="36" text-anchor="middle" font-family="Comfortaa" font-weight="700" font-size="20" fill="#b08a3c">27</text>')
for k,a in enumerate([200, 225, 250]):
    t=math.radians(a); x=300+110*math.cos(t); y=0-110*math.sin(t)
    out.append('    '+bubble(x, y, 15.5, cols[(k*3+1)%7]))
out.append('    <path d="M 287 128 L 313 128 L 318 150 L 282 150 Z" fill="url(#metal)"/>')
out.append('    <path d="M 281 150 L 319 150" stroke="url(#brass)" stroke-width="4" stroke-linecap="round"/>')
out.append('    <circle cx="300" cy="110" r="19" fill="#0a0d2c" stroke="url(#brass)" stroke-width="3.5"/>')
out.append('    '+bubble(300, 110, 15.5, cols[2]))
out.append('    <path d="M 300 168 L 300 240" stroke="#7fe8ff" stroke-opacity="0.3" stroke-width="10" stroke-linecap="round"/>')
out.append('    '+bubble(300, 262, r-0.5, cols[3]))
# freed stars rising with glows
for (x,y,R) in [(430,300,20),(470,250,12),(130,330,16),(520,380,9)]:
    out.append(f'    <circle cx="{x}" cy="{y}" r="{R*2.6}" fill="url(#glow)"/>'+star(x,y,R,R*0.44,2))
out.append('  </g>')
out.append('  <rect x="8" y="8" width="584" height="784" rx="36" fill="none" stroke="#c9d0ff" stroke-width="6"/>')
out.append('  <rect x="16" y="16" width="568" height="768" rx="29" fill="none" stroke="#ffffff" stroke-opacity="0.22" stroke-width="2"/>')
out.append('</svg>')
open(ART + '/pictures/about.svg','w').write("\n".join(out)+"\n")
