import { softButton } from "./softButton";

function volumePercent(volume: number): string {
  return `${String(Math.round(volume * 100))}%`;
}

// The alert volume from 0 to 1 in tenths, its percentage, and a button that plays the chime
// at that volume.
export function VolumeControl({
  volume,
  onChange,
  onTest,
}: {
  volume: number;
  onChange: (volume: number) => void;
  onTest: () => void;
}) {
  return (
    <div className="flex items-center gap-3">
      <input
        type="range"
        aria-label="通知音量"
        min={0}
        max={1}
        step={0.1}
        value={volume}
        className="min-w-0 flex-1 cursor-pointer"
        onChange={(event) => {
          onChange(Number(event.target.value));
        }}
      />
      <span className="w-12 shrink-0 text-center text-sm">{volumePercent(volume)}</span>
      <button
        type="button"
        className={`shrink-0 rounded-lg px-3 py-1.5 text-sm font-medium ${softButton}`}
        onClick={onTest}
      >
        テスト
      </button>
    </div>
  );
}
