/** Seconds as minutes and seconds, "MM:SS", rounded to the nearest second (halves up); no hour field. */
export function formatDuration(seconds: number): string {
  const whole = Math.floor(seconds + 0.5);
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${pad(Math.floor(whole / 60))}:${pad(whole % 60)}`;
}
