import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["{foundation,host,storage,tasks,timers,ui,update}/**/*.test.{ts,tsx}"],
    benchmark: { include: ["{foundation,host,storage,tasks,timers,ui,update}/**/*.bench.ts"] },
    environment: "node",
    globals: true,
  },
});
