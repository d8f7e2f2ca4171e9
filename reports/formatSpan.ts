/** Seconds as hours and minutes, rounded to the nearest minute: "45分", "3時間5分". */
export function formatSpan(seconds: number): string {
  const minutes = Math.round(seconds / 60);
  const hours = Math.floor(minutes / 60);
  return hours > 0 ? `${String(hours)}時間${String(minutes % 60)}分` : `${String(minutes)}分`;
}
