// A wall-clock limit on a whole benchmark run (TAVRIN_BENCH_LIMIT_S seconds,
// 900 by default): past it the program says so, runs `stop` (which stops the
// application) and ends with status 124. The returned timer is cleared at the end.
export function start_watchdog(name, stop) {
  const limit_s = Number(process.env.TAVRIN_BENCH_LIMIT_S ?? 900);
  const timer = setTimeout(async () => {
    console.error(`${name}: still running after ${limit_s} s; stopped by the benchmark watchdog`);
    await Promise.resolve().then(stop).catch(() => {});
    process.exit(124);
  }, limit_s * 1000);
  timer.unref();
  return timer;
}
