// WebKit: Debian's WebKitGTK MiniBrowser through WebKitWebDriver, under a virtual display.
import { playerTests } from './players.mjs';

playerTests('webkit');
