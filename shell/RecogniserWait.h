// The question put to the user when the recogniser has not answered within a wait: Retry
// waits again, Cancel stops the run. Every command that runs the recogniser asks it.
#pragma once

// "RecogOutput.dat not generated!" with Retry and Cancel; true for Retry. Asked on the
// interface thread whichever thread waits; a work the user has cancelled is not asked again
// and stops.
bool AskToKeepWaitingForRecogniser();
