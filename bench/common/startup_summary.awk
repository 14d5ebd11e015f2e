# The summary of a start-up benchmark: one file per program, the reference first and the
# program measured last, each line one round: milliseconds, peak kB, then further figures of
# which the most is shown. Prints the medians and the goals; exits 1 when a goal is missed.
#
#   awk -f startup_summary.awk -v labels="A|B|C" -v columns="threads|shared objects" \
#       -v event="first frame" -v reference="the least client" -v ratio_goal=2.5 \
#       -v rss_goal_mb=8 FILE-A FILE-B FILE-C
function median(a, n,   i, j, x) {
  for (i = 2; i <= n; i++) {
    x = a[i]
    for (j = i - 1; j > 0 && a[j] > x; j--) a[j + 1] = a[j]
    a[j + 1] = x
  }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
FNR == 1 { file++ }
{
  t[file, FNR] = $1; m[file, FNR] = $2 / 1024; n = FNR
  for (c = 3; c <= NF; c++) if ($c > most[file, c]) most[file, c] = $c
}
END {
  split(labels, label, "|")
  extra = split(columns, column, "|")
  for (c = 1; c <= extra; c++) width[c] = length(column[c]) > 8 ? length(column[c]) : 8
  printf "%-40s %8s %8s %8s %10s %8s", "program", "median", "min", "max", "RSS median", "max"
  for (c = 1; c <= extra; c++) printf " %" width[c] "s", column[c]
  printf "\n%-40s %8s %8s %8s %10s %8s", "", "ms", "ms", "ms", "MB", "MB"
  for (c = 1; c <= extra; c++) printf " %" width[c] "s", "most"
  printf "\n"
  for (f = 1; f <= file; f++) {
    most_mb[f] = 0
    for (r = 1; r <= n; r++) {
      times[r] = t[f, r]; peaks[r] = m[f, r]
      if (m[f, r] > most_mb[f]) most_mb[f] = m[f, r]
    }
    time_median[f] = median(times, n)
    printf "%-40s %8.1f %8.1f %8.1f %10.1f %8.1f", label[f], time_median[f], times[1], times[n],
      median(peaks, n), most_mb[f]
    for (c = 1; c <= extra; c++) printf " %" width[c] "d", most[f, c + 2]
    printf "\n"
  }
  # Ratios within a round compare starts made moments apart, under the same load.
  for (r = 1; r <= n; r++) ratio[r] = t[file, r] / t[1, r]
  ratio_median = median(ratio, n)
  printf "%s %s: median ratio of a round %.2f to %s (%.2f to %.2f); median against median %.2f\n",
    label[file], event, ratio_median, reference, ratio[1], ratio[n],
    time_median[file] / time_median[1]
  if (file == 3)
    printf "of the %.1f ms more, %.1f ms are the loading of its libraries (the linked client)," \
      " %.1f ms its own start-up\n", time_median[3] - time_median[1],
      time_median[2] - time_median[1], time_median[3] - time_median[2]
  ratio_met = ratio_median <= ratio_goal
  rss_met = most_mb[file] <= rss_goal_mb
  printf "goals: %s <= %s x %s: %s; peak RSS <= %s MB: %s\n", event, ratio_goal, reference,
    ratio_met ? "met" : "NOT met", rss_goal_mb, rss_met ? "met" : "NOT met"
  exit !(ratio_met && rss_met)
}
