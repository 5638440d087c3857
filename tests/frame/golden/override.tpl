! Golden template: one line of each kind
!glued comment word
ANSNAME = "Golden run  &GOLD.PRN&"
nlevs = 8
FACTOR = .75   ! trailing comment
JCODE(5) = 12 13
AX(1,1) = 100 50
AROT(3) = -45
NOSUCH = 3
NLEVS = !skipped
