# Shared by the command-line timing scripts (sourced): the median of numbers on standard
# input, and the wall time of one command in ms (its output and exit status ignored).
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
wall_ms() {
  local start end
  start=$(date +%s%N); "$@" >/dev/null 2>&1 || true; end=$(date +%s%N)
  echo "scale=3; ($end - $start) / 1000000" | bc
}
