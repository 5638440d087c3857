#!/bin/sh
# Compares XVALD's cross-validation estimates with R gstat's krige.cv under
# equal settings on the example project: the nearest 12 composites within
# 200 m, RANMIN 0, ordinary point kriging with nugget 0.02 and one spherical
# structure (sill 0.15, range 85 m); the example has no duplicate points.
# Not a test: it installs the Debian package r-cran-gstat when R or gstat is
# missing, and prints the differences.
#
#   bench/xvald/gstat_compare.sh [build folder] [work folder]
set -eu
build=${1:-build}
work=${2:-$(mktemp -d /tmp/strativa-gstat-XXXXXX)}
bin=$(cd "$build/bin" && pwd)

if ! Rscript -e 'library(gstat)' >/dev/null 2>&1; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y r-cran-gstat
fi

"$bin/strativa-example" "$work/project"
cd "$work/project"
"$bin/bench_xvald" --gstat-answers
"$bin/nbrpts" TF=NONE BO=compare.log FL=NBRPTS.FLG
"$bin/xvald" TF=NONE BO=compare.log FL=XVALD.FLG
test -f NBRPTS.FLG && test -f XVALD.FLG

Rscript - <<'R'
library(sp)
library(gstat)
n <- file.info("NBRPTS401.TMP")$size / 20
con <- file("NBRPTS401.TMP", "rb")
v <- readBin(con, "numeric", size = 4, n = 5 * n, endian = "little")
close(con)
m <- matrix(v, ncol = 5, byrow = TRUE)
pts <- data.frame(x = m[, 1], y = m[, 2], z = m[, 3], cu = m[, 4])
coordinates(pts) <- ~ x + y + z
model <- vgm(psill = 0.15, model = "Sph", range = 85, nugget = 0.02)
cv <- krige.cv(cu ~ 1, pts, model = model, nmax = 12, maxdist = 200, verbose = FALSE)
xv <- read.table("XVALD.PTS", col.names = c("value", "est", "wsum", "err"))
stopifnot(nrow(xv) == n)
rel <- abs(xv$est - cv$var1.pred) / pmax(abs(cv$var1.pred), 1e-3)
cat(sprintf("points %d\n", n))
cat(sprintf("relative difference of the estimates: median %.2e, 99%% %.2e, largest %.2e\n",
            median(rel), quantile(rel, 0.99), max(rel)))
cat(sprintf("points differing by more than 1e-4: %d (neighbour ties at the search edge)\n", sum(rel > 1e-4)))
cat(sprintf("kriging variance: largest relative difference %.2e\n",
            max(abs(xv$err - cv$var1.var) / cv$var1.var)))
R
