import { type ChildProcess, execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import path from "node:path";

import { stop, waitFor } from "./processes";

// A sound server of the test's own: PulseAudio with one null sink, whose monitor records
// whatever the program plays. The program reaches it through PULSE_SERVER.
export interface SoundServer {
  env: Record<string, string>;
  // Records the sink for the given time while `during` runs, into a WAV file.
  record(file: string, ms: number, during: () => Promise<void>): Promise<string>;
  close(): Promise<void>;
}

export async function startSoundServer(root: string): Promise<SoundServer> {
  const folder = path.join(root, "pulse");
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  const socket = path.join(folder, "native");
  const env = { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder, PULSE_SERVER: `unix:${socket}` };
  const daemon: ChildProcess = spawn(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "-L",
      "module-null-sink sink_name=nubo_test",
      "-L",
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      "--log-target=stderr",
    ],
    { env, stdio: ["ignore", "ignore", "ignore"] },
  );
  await waitFor("the sound server", () => {
    if (!existsSync(socket)) return undefined;
    try {
      execFileSync("pactl", ["info"], { env, stdio: "ignore" });
      return true;
    } catch {
      return undefined;
    }
  });
  return {
    env: { PULSE_SERVER: `unix:${socket}` },
    async record(file, ms, during) {
      const recorder = spawn("parec", ["--device=nubo_test.monitor", "--file-format=wav", file], {
        env,
        stdio: ["ignore", "ignore", "ignore"],
      });
      // parec needs a moment to attach to the monitor before anything worth hearing plays.
      await new Promise((resolve) => setTimeout(resolve, 300));
      await during();
      await new Promise((resolve) => setTimeout(resolve, ms));
      recorder.kill("SIGINT");
      await new Promise((resolve) => recorder.once("exit", resolve));
      return file;
    },
    async close() {
      await stop(daemon);
    },
  };
}

// The RMS amplitude of a recording (0 for silence, up to 1) and its length in seconds, as
// sox measures them (it writes its statistics to standard error).
export function soundStatistics(file: string): { rms: number; seconds: number } {
  const { stderr } = spawnSync("sox", [file, "-n", "stat"], { encoding: "utf8" });
  const figure = (name: string) => Number(new RegExp(`${name}:\\s+([\\d.]+)`).exec(stderr)?.[1] ?? Number.NaN);
  const statistics = { rms: figure("RMS\\s+amplitude"), seconds: figure("Length \\(seconds\\)") };
  if (Number.isNaN(statistics.rms)) throw new Error(`sox measured nothing in ${file}: ${stderr}`);
  return statistics;
}
