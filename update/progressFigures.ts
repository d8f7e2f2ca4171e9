// The figures of the progress card: how full the bar is, and sizes in MB with one decimal.
export function downloadPercent(downloadedLength: number, contentLength: number): number {
  return contentLength > 0 ? Math.min(100, (downloadedLength / contentLength) * 100) : 0;
}

export function formatMegabytes(bytes: number): string {
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}
