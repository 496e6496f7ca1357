// Weka's JRip and J48 on many training and held-out files in one JVM, as the learner
// benchmark's peers: each line of the list file names "LEARNER TRAIN.arff TEST.arff OUT.txt"
// (LEARNER JRip or J48, default options); OUT.txt gets one line per held-out instance, the
// class value predicted and the probability of each class value in the header's order.
// Usage: java -cp weka.jar:DIR PeerPredictions LIST
import java.io.PrintWriter;
import java.nio.file.Files;
import java.nio.file.Paths;
import weka.classifiers.Classifier;
import weka.classifiers.rules.JRip;
import weka.classifiers.trees.J48;
import weka.core.Instances;
import weka.core.converters.ConverterUtils.DataSource;

public class PeerPredictions {
    public static void main(String[] args) throws Exception {
        for (String line : Files.readAllLines(Paths.get(args[0]))) {
            String[] f = line.trim().split(" ");
            if (f.length != 4) continue;
            Instances train = DataSource.read(f[1]);
            train.setClassIndex(train.numAttributes() - 1);
            Instances test = DataSource.read(f[2]);
            test.setClassIndex(test.numAttributes() - 1);
            Classifier learner = f[0].equals("J48") ? new J48() : new JRip();
            learner.buildClassifier(train);
            try (PrintWriter out = new PrintWriter(f[3])) {
                for (int i = 0; i < test.numInstances(); ++i) {
                    StringBuilder row = new StringBuilder(
                        test.classAttribute().value((int) learner.classifyInstance(test.instance(i))));
                    for (double chance : learner.distributionForInstance(test.instance(i))) row.append(' ').append(chance);
                    out.println(row);
                }
            }
        }
    }
}
